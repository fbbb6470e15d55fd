'use strict';
// Deterministic inputs for the benchmarks: every text and tree comes from a fixed recipe and a
// seeded generator, so two runs measure the same thing.
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

// A small, fast, seeded generator (mulberry32).
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const pick = (next, list) => list[Math.floor(next() * list.length)];

// About 1 KB: a project profile with the JSON5 forms a real one uses (comments, unquoted
// keys, single quotes, trailing commas, hexadecimal and signed numbers, escapes).
const PROFILE = `{
  "app": {
    "signingConfigs": [],
    // 一个 app 可以定制出多个 product
    "products": [
      {
        name: "default",  // 此 product 的名称
        signingConfig: 'default',
        compatibleSdkVersion: "5.0.1(13)",
        runtimeOS : "OpenHarmony",
        buildOption : {
          strictMode : {
            caseSensitiveCheck : true,
            useNormalizedOHMUrl : true,
          },
        },
        bundleName : "com.example.demo",
        icon : "$media:app_icon",
        label : "$string:app_name",
      },
    ],
    /* Build modes: debug and release. */
    buildModeSet: [{ name: 'debug', }, { name: 'release' }],
  },
  modules: [
    {
      name: "entry",
      srcPath: "./entry",
      targets: [{ name: "default", applyToProducts: ["default"] }],
    },
    {
      name: "library",
      srcPath: "./features/library",
      targets: [{ name: "default", applyToProducts: ["default", 'tablet'] }],
    },
  ],
  limits: { maxSize: 0x7FFFFFFF, ratio: .75, scale: 1e3, retries: +3, offset: -12 },
  description: "A profile with \\"escapes\\", a tab\\t, Unicode \\u4E2D\\u6587 and a line \\
continuation.",
}
`;

// A project profile of about `size` bytes: the small profile's members, and a "modules" array
// long enough to reach the size.
function bigProfile(size) {
  const parts = ['{\n  // generated\n  app: { bundleName: "com.example.big", products: [] },\n  modules: [\n'];
  let length = parts[0].length;
  for (let i = 0; length < size; ++i) {
    const module = `    { name: 'module_${i}', srcPath: "./features/module_${i}", // 模块 ${i}
      targets: [{ name: "default", applyToProducts: ["default", 'tablet'], ratio: ${(i % 97) / 8}, id: 0x${(i * 7919).toString(16)} },],
    },\n`;
    parts.push(module);
    length += module.length;
  }
  parts.push('  ],\n}\n');
  return parts.join('');
}

// The JSON5 reader's large document: module-profile-shaped objects in one array.
function bigJson5Document(size) {
  const parts = ['[\n'];
  let length = 2;
  for (let i = 0; length < size; ++i) {
    const part = `  // profile ${i}\n${PROFILE},\n`;
    parts.push(part);
    length += part.length;
  }
  parts.push(']\n');
  return parts.join('');
}

// An element file of `entries` string entries with non-ASCII values, so that code-point
// positions and byte offsets differ; about 100 bytes per entry.
function elementText(entries, type = 'string') {
  const parts = [`{\n  "${type}": [\n`];
  for (let i = 0; i < entries; ++i) {
    const n = String(i).padStart(6, '0');
    parts.push(`    {\n      "name": "entry_${n}",\n      "value": "Grüße aus der Datei, Eintrag ${n} — 文件"\n    }${i + 1 < entries ? ',' : ''}\n`);
  }
  parts.push('  ]\n}\n');
  return parts.join('');
}

// An element file of about `size` bytes with several element types, for ElementJsonFile.parse.
function elementFileOfSize(size) {
  const types = ['string', 'color', 'float', 'boolean', 'integer', 'plural'];
  const parts = ['{\n'];
  let length = 2;
  let t = 0;
  while (length < size) {
    const type = types[t % types.length];
    const count = 2000;
    const entries = [];
    for (let i = 0; i < count; ++i) {
      const n = `${t}_${i}`;
      entries.push(`    { "name": "${type}_${n}", "value": "Wert ${n} — ü文" }`);
    }
    const part = `${t > 0 ? ',\n' : ''}  "${type}${t >= types.length ? `_${t}` : ''}": [\n${entries.join(',\n')}\n  ]`;
    parts.push(part);
    length += part.length;
    ++t;
  }
  parts.push('\n}\n');
  return parts.join('');
}

// --- the workspace -------------------------------------------------------------------------

// Builds a workspace tree below `root` and returns how many entries the walk lists (the root
// included) and how many lie in excluded folders.
function buildWorkspace(root, { projects = 90 } = {}) {
  let listed = 0;
  let excluded = 0;
  let hidden = 0; // > 0 while inside an excluded folder
  const count = () => (hidden > 0 ? ++excluded : ++listed);
  const dir = (p, body, exclude = false) => {
    fs.mkdirSync(p);
    count();
    if (exclude) ++hidden;
    body(p);
    if (exclude) --hidden;
  };
  const file = (p, text = '') => {
    fs.writeFileSync(p, text);
    count();
  };
  const files = (p, stem, n, suffix) => {
    for (let i = 0; i < n; ++i) file(path.join(p, `${stem}${i}${suffix}`));
  };
  const moduleProfile = (name) => `{\n  apiType: "stageMode",\n  name: "${name}",\n  targets: [{ name: "default" }, { name: "ohosTest" }],\n}\n`;
  const packages = (p, n, depth) => {
    for (let k = 0; k < n; ++k) {
      dir(path.join(p, `pkg${k}`), (q) => {
        file(path.join(q, 'package.json'), '{}');
        file(path.join(q, 'build-profile.json5'), PROFILE);
        dir(path.join(q, 'lib'), (l) => files(l, 'm', 12, '.js'));
        dir(path.join(q, 'types'), (l) => files(l, 't', 6, '.d.ts'));
        if (depth > 0) dir(path.join(q, 'node_modules'), (m) => packages(m, 3, depth - 1), true);
      });
    }
  };
  const module = (p, name) => dir(path.join(p, name), (m) => {
    file(path.join(m, 'build-profile.json5'), moduleProfile(name));
    file(path.join(m, 'oh-package.json5'), '{}');
    dir(path.join(m, 'src'), (s) => {
      dir(path.join(s, 'main'), (mm) => {
        file(path.join(mm, 'module.json5'), '{}');
        dir(path.join(mm, 'ets'), (e) => {
          for (let d = 0; d < 10; ++d) dir(path.join(e, `feature${d}`), (f) => files(f, 'Page', 40, '.ets'));
        });
        dir(path.join(mm, 'resources'), (r) => {
          for (const q of ['base', 'zh_CN', 'en_US', 'dark', 'rawfile']) {
            dir(path.join(r, q), (b) => {
              dir(path.join(b, 'element'), (el) => files(el, 'e', 6, '.json'));
              dir(path.join(b, 'media'), (md) => files(md, 'icon', 30, '.png'));
            });
          }
        });
      });
      dir(path.join(s, 'ohosTest'), (t) => dir(path.join(t, 'ets'), (e) => files(e, 'Test', 20, '.ets')));
    });
    dir(path.join(m, 'oh_modules'), (o) => packages(o, 2, 1), true);
    dir(path.join(m, '.preview'), (o) => files(o, 'cache', 40, '.bin'), true);
  });
  fs.mkdirSync(root, { recursive: true });
  ++listed;
  for (let p = 0; p < projects; ++p) {
    dir(path.join(root, `project${p}`), (pr) => {
      file(path.join(pr, 'build-profile.json5'), PROFILE);
      file(path.join(pr, 'oh-package.json5'), '{}');
      file(path.join(pr, '.gitignore'), '');
      dir(path.join(pr, 'AppScope'), (a) => dir(path.join(a, 'resources'), (r) => files(r, 'r', 10, '.json')));
      for (let m = 0; m < 4; ++m) module(pr, `module${m}`);
      dir(path.join(pr, 'node_modules'), (n) => packages(n, 12, 2), true);
      dir(path.join(pr, 'oh_modules'), (n) => packages(n, 6, 1), true);
      dir(path.join(pr, '.build-cache'), (h) => {
        for (let c = 0; c < 6; ++c) dir(path.join(h, `c${c}`), (cc) => files(cc, 'f', 30, ''));
      }, true);
    });
  }
  dir(path.join(root, '.git'), (g) => {
    for (let o = 0; o < 64; ++o) dir(path.join(g, `o${o}`), (x) => files(x, 'x', 40, ''));
  }, true);
  return { listed, excluded };
}

// --- the chain of objects down to an element directory ------------------------------------

// A one-module project in `dir` whose product adopts `dir`/res as a resource root; returns the
// ElementDirectory of res/base/element (created) with every object on the way.
function elementDirectoryIn(quorvel, dir) {
  const { ProjectDetector, Project, Module, Product, Resource, ResourceDirectory, ElementDirectory } = quorvel;
  fs.mkdirSync(path.join(dir, 'entry'), { recursive: true });
  fs.writeFileSync(path.join(dir, 'build-profile.json5'), '{ "app": {}, "modules": [{ "srcPath": "./entry" }] }\n');
  fs.writeFileSync(path.join(dir, 'entry', 'build-profile.json5'), '{ "targets": [{ "name": "default" }] }\n');
  const root = path.join(dir, 'res');
  const elementDir = path.join(root, 'base', 'element');
  fs.mkdirSync(elementDir, { recursive: true });
  const detector = ProjectDetector.create(pathToFileURL(dir).href);
  const project = Project.create(detector, dir);
  const [module] = Module.findAll(project);
  const [product] = Product.findAll(module);
  const resource = Resource.create(product, root);
  const resourceDirectory = ResourceDirectory.create(resource, path.join(root, 'base'));
  const elementDirectory = ElementDirectory.from(resourceDirectory);
  if (!elementDirectory) throw new Error(`no element directory in ${dir}`);
  return { detector, project, module, product, resource, resourceDirectory, elementDirectory, elementDir };
}

// --- URLs, paths and qualifier names -------------------------------------------------------

const WORDS = ['entry', 'src', 'main', 'ets', 'pages', 'Index', 'common', 'utils', 'resources',
  'base', 'element', 'string.json', 'My App', 'features', 'library', 'a b', 'data%20set', 'übung',
  '文件', 'v1.2', 'docs', 'api', 'search', 'images', 'logo.png', '~user', 'x+y', 'c#'];
const HOSTS = ['example.com', 'www.example.org', 'api.openharmony.example', 'localhost',
  'sub.domain.example.net', 'EXAMPLE.COM', 'cdn.example.io', 'gitee.example'];
const IDN_HOSTS = ['bücher.example', 'münchen.example', 'xn--bcher-kva.example', 'пример.испытание',
  '例子.测试', 'straße.example', 'ÉCOLE.example'];
const IPV4 = ['127.0.0.1', '192.168.0.1', '10.0.0.254', '8.8.8.8'];
const IPV6 = ['[::1]', '[2001:db8::1]', '[fe80::1:2:3:4]', '[2001:DB8:0:0:8:800:200C:417A]'];

function segments(next, n) {
  const out = [];
  for (let i = 0; i < n; ++i) out.push(pick(next, WORDS));
  return out;
}

// 10,000 URLs of the kinds a host meets: file URLs of workspace files, http(s) with ports,
// IPv4 and IPv6 hosts, internationalised hosts, queries and fragments.
function urls(count = 10000) {
  const next = random(20240601);
  const out = [];
  for (let i = 0; i < count; ++i) {
    const kind = i % 10;
    const p = segments(next, 2 + Math.floor(next() * 5)).map(encodeURIComponent).join('/');
    const query = next() < 0.5 ? `?q=${pick(next, WORDS)}&page=${Math.floor(next() * 100)}` : '';
    const fragment = next() < 0.3 ? `#${pick(next, ['top', 'L10', 'section-2', 'ü'])}` : '';
    switch (kind) {
      case 0: case 1: case 2:
        out.push(`file:///home/dev/ws/project${i % 40}/${p}`);
        break;
      case 3:
        out.push(`http://${pick(next, HOSTS)}/${p}${query}${fragment}`);
        break;
      case 4:
        out.push(`https://${pick(next, HOSTS)}:${pick(next, ['443', '8443', '8080', '3000'])}/${p}${query}${fragment}`);
        break;
      case 5:
        out.push(`http://${pick(next, IPV4)}:${8000 + (i % 100)}/${p}${query}`);
        break;
      case 6:
        out.push(`https://${pick(next, IPV6)}:${pick(next, ['443', '8080'])}/${p}${fragment}`);
        break;
      case 7:
        out.push(`https://${pick(next, IDN_HOSTS)}/${p}${query}${fragment}`);
        break;
      case 8:
        out.push(`https://user:pa%20ss@${pick(next, HOSTS)}/./${p}/../x${query}`);
        break;
      default:
        out.push(`file:///C:/Users/dev/${p}${fragment}`);
    }
  }
  return out;
}

// 10,000 absolute paths, some with spaces, percent signs, '#', '?' and non-ASCII names.
function absolutePaths(count = 10000) {
  const next = random(77);
  const out = [];
  for (let i = 0; i < count; ++i) {
    const parts = segments(next, 3 + Math.floor(next() * 6));
    if (i % 7 === 0) parts.push('file?#1%.ets');
    out.push(`/home/dev/ws/project${i % 40}/${parts.join('/')}`);
  }
  return out;
}

// 100,000 directory names: most are qualifier names of every form, some are not.
function qualifierNames(count = 100000) {
  const next = random(4242);
  const langs = ['zh', 'en', 'de', 'fr', 'ja', 'ko', 'ru', 'ar', 'fil', 'IT', 'es'];
  const scripts = ['Hans', 'Hant', 'Latn', 'Cyrl'];
  const regions = ['CN', 'US', 'GB', 'DE', 'FR', 'JP', 'TW', 'HK', 'PH'];
  const tail = [['vertical', 'horizontal'], ['phone', 'tablet', 'car', 'tv', 'wearable', '2in1'],
    ['dark', 'light', 'Dark'], ['sdpi', 'mdpi', 'ldpi', 'xldpi', 'xxldpi', 'xxxldpi']];
  const mcc = ['mcc460_mnc00', 'mcc460_mnc01', 'mcc310_mnc410', 'mcc262_mnc01', 'mcc999_mnc01', 'mcc0460_mnc0'];
  const others = ['element', 'media', 'profile', 'rawfile', 'cn', 'en_us', 'zh-CN', 'dark-phone',
    'Hant', 'vertical-zh_CN', 'zh_123', 'mcc460', 'mnc00', '', '-', 'foo_bar'];
  const out = [];
  for (let i = 0; i < count; ++i) {
    if (next() < 0.15) { out.push(pick(next, others)); continue; }
    const parts = [];
    const r = next();
    if (r < 0.2) parts.push(pick(next, mcc));
    if (r > 0.1 && r < 0.8) {
      const group = [pick(next, langs)];
      if (next() < 0.3) group.push(pick(next, scripts));
      if (next() < 0.7) group.push(pick(next, regions));
      if (parts.length > 0 && next() < 0.5) parts[0] += `_${group.join('_')}`;
      else parts.push(group.join('_'));
    }
    for (const options of tail) if (next() < 0.35) parts.push(pick(next, options));
    if (parts.length === 0) parts.push(pick(next, tail[2]));
    out.push(parts.join('-'));
  }
  return out;
}

module.exports = {
  random, PROFILE, bigProfile, bigJson5Document, elementText, elementFileOfSize, buildWorkspace,
  elementDirectoryIn, urls, absolutePaths, qualifierNames,
};
