'use strict';
// Uri as a host sees it: parsing, file paths, the getters, and the path operations.
const test = require('node:test');
const assert = require('node:assert/strict');

const { Uri, ProjectDetector } = require('../..');

function parts(uri) {
  return {
    scheme: uri.scheme(),
    username: uri.username(),
    password: uri.password(),
    host: uri.host(),
    port: uri.port(),
    path: uri.path(),
    query: uri.query(),
    fragment: uri.fragment(),
    fsPath: uri.fsPath(),
    href: uri.toString(),
  };
}

test('Uri.parse reads URLs and falls back to file:///', async (t) => {
  const cases = [
    ['file:///home/a%20b/c.txt', { scheme: 'file', host: '', port: 0, path: '/home/a%20b/c.txt', fsPath: '/home/a b/c.txt', href: 'file:///home/a%20b/c.txt' }],
    ['/home/a', { href: 'file:///', fsPath: '/' }],
    ['', { href: 'file:///', fsPath: '/' }],
    ['relative/ref', { href: 'file:///', fsPath: '/' }],
    ['http://localhost:80/x', { scheme: 'http', host: 'localhost', port: 0, fsPath: '/x', href: 'http://localhost/x' }],
    ['http://localhost:8080/x', { port: 8080, fsPath: '/x' }],
    ['https://example.com/a/b', { host: 'example.com', fsPath: '' }],
    ['untitled:Untitled-1', { scheme: 'untitled', path: 'Untitled-1', host: '', fsPath: '' }],
    ['http://[::1]:3000/', { host: '[::1]', port: 3000, fsPath: '' }],
    ['file:///C:', { fsPath: '/C:/' }],
    ['file://server/share', { host: 'server', fsPath: '' }],
    ['file://localhost/etc/hosts', { host: '', fsPath: '/etc/hosts', href: 'file:///etc/hosts' }],
    ['https://u:p@example.com/p?q=1&r#frag', { username: 'u', password: 'p', query: 'q=1&r', fragment: 'frag' }],
    ['https://example.com/p?#', { query: '', fragment: '' }],
    ['HTTP://EXAMPLE.com:443/', { scheme: 'http', host: 'example.com', port: 443 }],
    ['https://xn--nxasmq6b.example/', { host: 'xn--nxasmq6b.example' }],
    ['https://Bücher.example/', { host: 'xn--bcher-kva.example' }],
    ['http://0x7f.1/', { host: '127.0.0.1' }],
  ];
  for (const [input, expected] of cases) {
    await t.test(input || '(empty)', () => {
      const actual = parts(Uri.parse(input));
      for (const [key, value] of Object.entries(expected)) assert.equal(actual[key], value, key);
    });
  }
});

test('fsPath replaces invalid UTF-8 only in its text form', () => {
  assert.equal(Uri.parse('file:///a%FFb').fsPath(), '/a\uFFFDb');
  assert.equal(Uri.parse('file:///a%FFb').path(), '/a%FFb');
  assert.equal(Uri.parse('file:///%E2%82%AC').fsPath(), '/€');
});

test('Uri.file reads paths and URLs', async (t) => {
  const cases = [
    ['/home/a', 'file:///home/a', '/home/a'],
    ['relative/dir', 'file:///', '/'],
    ['.', 'file:///', '/'],
    ['', 'file:///', '/'],
    ['/a//b/./c/', 'file:///a/b/c', '/a/b/c'],
    ['/a/../b', 'file:///a/../b', '/a/../b'],
    ['/', 'file:///', '/'],
    ['/a b#c?d', 'file:///a%20b%23c%3Fd', '/a b#c?d'],
    ['/x/|^[]:@%', 'file:///x/|^[]:@%25', '/x/|^[]:@%'],
    ['/ü', 'file:///%C3%BC', '/ü'],
    ['file:///x/y', 'file:///x/y', '/x/y'],
  ];
  for (const [input, href, fsPath] of cases) {
    await t.test(input || '(empty)', () => {
      const uri = Uri.file(input);
      assert.equal(uri.toString(), href);
      assert.equal(uri.fsPath(), fsPath);
    });
  }
  // Arguments are read into a fixed buffer when short and into a string of their own when
  // not: lengths around that boundary, with characters of every UTF-8 length at the edge.
  for (const length of [500, 505, 506, 507, 508, 509, 510, 511, 512, 513, 4096]) {
    for (const tail of ['a', '\u00fc', '\u4e2d', '\u{1F600}', ' ']) {
      const path = `/${'d/'.repeat(Math.floor(length / 2))}`.slice(0, length) + tail;
      const uri = Uri.file(path);
      assert.equal(uri.fsPath(), path.replace(/\/+$/, ''), `fsPath of ${length} + ${tail}`);
      assert.equal(uri.toString(), `file://${path.split('/').map(encodeURIComponent).join('/')}`,
        `href of ${length} + ${tail}`);
    }
  }
  const special = Uri.file('/a b#c?d');
  assert.equal(special.path(), '/a%20b%23c%3Fd');
  assert.equal(special.query(), '');
  assert.equal(special.fragment(), '');
});

test('parse and file make Uri objects however they are called', (t) => {
  const { parse, file } = Uri;
  const made = [parse('file:///a'), file('/a'), parse.call(null, 'file:///a'), Reflect.apply(file, 42, ['/a'])];
  for (const uri of made) {
    assert.ok(uri instanceof Uri);
    assert.equal(uri.toString(), 'file:///a');
  }
  assert.notEqual(made[0], made[2]);
  // Objects keep the prototype construction gives them, whatever the class's `prototype`
  // holds later.
  const original = Uri.prototype;
  t.after(() => { Uri.prototype = original; });
  Uri.prototype = { toString: () => 'replaced' };
  assert.equal(Object.getPrototypeOf(parse('http://h/')), original);
  assert.equal(file('/b').path(), '/b');
});

test('a Uri reads the same whichever method, or method taking it, comes first', () => {
  const makers = [
    ['parse', (x) => Uri.parse(x), ['/a b', 'file:///a%20b/c?q#f', 'https://u:p@Bücher.example:8080/x/../y']],
    ['file', (x) => Uri.file(x), ['/a b', '/a/./b//c', 'file:///x/y']],
  ];
  const firsts = {
    'toString': (u) => u.toString(),
    'fsPath': (u) => u.fsPath(),
    'port': (u) => u.port(),
    'isEqual on it': (u) => u.isEqual(Uri.file('/')),
    'isEqual with it': (u) => Uri.file('/').isEqual(u),
    'basename': (u) => Uri.basename(u),
    'dirname': (u) => Uri.dirname(u),
  };
  for (const [name, make, inputs] of makers) {
    for (const input of inputs) {
      const expected = parts(make(input));
      for (const [first, action] of Object.entries(firsts)) {
        const uri = make(input);
        action(uri);
        assert.deepEqual(parts(uri), expected, `${name}(${input}) after ${first}`);
        assert.ok(uri.isEqual(make(input)) && make(input).isEqual(uri), `${name}(${input}) equal after ${first}`);
        assert.equal(Uri.dirname(make(input)).toString(), Uri.dirname(uri).toString());
      }
    }
  }
  assert.equal(Uri.parse('/a b').fsPath(), '/');
  assert.equal(Uri.file('/a b').fsPath(), '/a b');
});

test('a Uri converts to its serialization in string contexts', () => {
  const uri = Uri.file('/w/x');
  assert.equal(`${uri}`, 'file:///w/x');
  assert.equal('' + uri, 'file:///w/x');
  // Made by parse, by file, or by the module for another call, it reads the same.
  for (const other of [Uri.parse('file:///w/x'), Uri.dirname(Uri.file('/w/x/y'))]) {
    assert.equal(other.toString(), 'file:///w/x');
    assert.equal(`${other}`, uri.toString());
  }
  assert.deepEqual(Reflect.ownKeys(uri), []);
});

test('basename works on the URL path', () => {
  const cases = [
    ['file:///a/b%20c.txt', 'b%20c.txt'],
    ['file:///a/b/', ''],
    ['file:///', ''],
    ['untitled:Untitled-1', ''],
    ['https://example.com/x/y?q', 'y'],
  ];
  for (const [input, expected] of cases) assert.equal(Uri.basename(Uri.parse(input)), expected, input);
});

test('dirname works on the file-system path', () => {
  const cases = [
    ['file:///a/b/c', 'file:///a/b'],
    ['file:///a/b/', 'file:///a'],
    ['file:///a', 'file:///'],
    ['file:///', 'file:///'],
    ['https://example.com/a/b', 'file:///'],
    ['file:///a%20b/c', 'file:///a%20b'],
    ['http://localhost/a/b?q#f', 'file:///a'],
  ];
  for (const [input, expected] of cases) {
    const result = Uri.dirname(Uri.parse(input));
    assert.ok(result instanceof Uri);
    assert.equal(result.toString(), expected, input);
  }
});

test('isEqual compares file-system paths by components, else serializations', () => {
  const cases = [
    [Uri.parse('file:///a/b'), Uri.parse('file:///a/b/'), true],
    [Uri.parse('file:///a//b'), Uri.parse('file:///a/b'), true],
    [Uri.parse('file:///a'), Uri.parse('file:///A'), false],
    [Uri.file('/a b'), Uri.parse('file:///a%20b'), true],
    [Uri.parse('https://one.example/x'), Uri.parse('https://two.example/y'), true],
    [Uri.parse('untitled:a'), Uri.parse('untitled:b'), true],
    [Uri.parse('file:///a'), Uri.parse('https://example.com/a'), false],
  ];
  for (const [a, b, expected] of cases) assert.equal(a.isEqual(b), expected, `${a} ${b}`);
});

test('ProjectDetector holds the workspace folder as Uri.parse reads it', () => {
  const detector = ProjectDetector.create('file:///home/user/ws');
  const folder = detector.getWorkspaceFolder();
  assert.equal(folder.toString(), 'file:///home/user/ws');
  assert.equal(folder.fsPath(), '/home/user/ws');
  const again = detector.getWorkspaceFolder();
  assert.notEqual(folder, again);
  assert.ok(folder.isEqual(again));

  assert.equal(ProjectDetector.create('/home/user/ws').getWorkspaceFolder().fsPath(), '/');
  assert.equal(ProjectDetector.create('file:///does/not/exist').getWorkspaceFolder().fsPath(), '/does/not/exist');
  assert.equal(ProjectDetector.create('https://example.com/ws').getWorkspaceFolder().fsPath(), '');
});
