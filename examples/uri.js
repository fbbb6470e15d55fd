'use strict';
// A first look at quorvel: a few Uri values and what they stand for.
const { Uri } = require('..');

const samples = [
  Uri.file('/home/dev/My App/entry/src/main/resources/base/element/string.json'),
  Uri.parse('file:///home/dev/ws/build-profile.json5'),
  Uri.parse('https://Bücher.example:8443/a/./b/../c?q=1#top'),
  Uri.parse('untitled:Untitled-1'),
];
for (const uri of samples) {
  console.log(uri.toString());
  console.log(`  scheme ${uri.scheme()}  host "${uri.host()}"  port ${uri.port()}`);
  console.log(`  path ${uri.path()}  fsPath "${uri.fsPath()}"  basename "${Uri.basename(uri)}"`);
}
