'use strict';
// ESLint's flat configuration: the recommended rules over every JavaScript file of the
// repository. The add-on's own scripts (src/binding/js) are compiled by the add-on into
// whatever context loads it, so they may use the language's built-ins and nothing of Node.
const js = require('@eslint/js');
const globals = require('globals');

const addonScripts = 'src/binding/js/**/*.js';

module.exports = [
  { ignores: ['build*/', 'node_modules/', 'test/data/'] },
  js.configs.recommended,
  {
    files: ['**/*.{js,cjs,mjs}'],
    languageOptions: { ecmaVersion: 2022 },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      'no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', caughtErrors: 'none', ignoreRestSiblings: true },
      ],
    },
  },
  {
    files: ['**/*.js'],
    ignores: [addonScripts],
    languageOptions: { sourceType: 'commonjs', globals: globals.node },
  },
  {
    files: ['**/*.cjs'],
    languageOptions: { sourceType: 'commonjs', globals: globals.node },
  },
  {
    files: ['**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: globals.node },
  },
  {
    files: [addonScripts],
    languageOptions: { sourceType: 'script' },
  },
];
