'use strict';

const path = require('node:path');

const addon = path.join(__dirname, 'build', 'quorvel.node');

try {
  module.exports = require(addon);
} catch (error) {
  if (error && error.code === 'MODULE_NOT_FOUND') {
    error.message = `quorvel is not built yet (${addon} is missing): run "npm run build"`;
  }
  throw error;
}
