'use strict';
// Node's own URL parser as a second oracle on generated URLs. It follows an older edition
// of the URL Standard than the conformance data, so the inputs keep to ground on which the
// editions agree.
const test = require('node:test');
const assert = require('node:assert/strict');

const { Uri } = require('../..');

function* generated() {
  const schemes = ['http', 'https', 'HTTPS', 'file', 'ws', 'ftp', 'foo'];
  const users = ['', 'u@', 'u:p@', 'a%20b:@'];
  const hosts = ['example.com', 'EXAMPLE.com', '127.0.0.1', '0x7f.1', '192.168.0.257',
    '[::1]', '[2001:DB8:0:0:0:0:0:1]', 'bücher.example', 'xn--bcher-kva.example', 'localhost',
    'a..b', ''];
  const ports = ['', ':80', ':8080', ':443', ':0', ':65536'];
  // No trailing "..": newer editions keep an empty last segment there for non-special URLs.
  const paths = ['', '/', '/a/b', '/a/./b/../c', '/%7e/%2F', '/a b', '/ü/😀', '/../x'];
  const queries = ['', '?', '?q=1&r= 2', "?'x'"];
  const fragments = ['', '#', '#f g', '#ü'];
  for (const scheme of schemes) {
    for (const user of users) {
      for (const host of hosts) {
        for (const port of ports) {
          for (const p of paths) {
            yield `${scheme}://${user}${host}${port}${p}${queries[p.length % 4]}${fragments[host.length % 4]}`;
          }
        }
      }
    }
  }
  for (const opaque of ['mailto:a@b.c', 'untitled:Untitled-1', 'data:text/plain,a b', 'javascript:void(0)']) {
    yield opaque;
  }
}

test('Uri.parse serializes generated URLs as Node does', () => {
  let compared = 0;
  const disagreements = [];
  for (const input of generated()) {
    let expected;
    try {
      expected = new URL(input).href;
    } catch {
      expected = 'file:///';
    }
    const actual = Uri.parse(input).toString();
    compared += 1;
    if (actual !== expected) disagreements.push({ input, actual, expected });
  }
  assert.deepEqual(disagreements.slice(0, 10), []);
  assert.ok(compared > 1000);
});

// pathToFileURL also escapes |, ^, [, ] and ~, which file paths keep as they are.
test('Uri.file agrees with pathToFileURL on absolute paths', () => {
  const { pathToFileURL } = require('node:url');
  const paths = ['/a', '/a/b/c.txt', '/a b/c', '/ü/é', '/x/😀', '/x/%41', '/x/:@', "/x/'!$&()*+,;="];
  for (const p of paths) assert.equal(Uri.file(p).toString(), pathToFileURL(p).href, p);
});
