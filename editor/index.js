'use strict';
// quorvel/editor: what an editor host builds on top of the classes. Positions in the
// protocol's terms (LineIndex), every resource of a workspace by type and name
// (ResourceIndex), and the resource references of source texts.
const { LineIndex } = require('./line-index');
const { ResourceIndex } = require('./resource-index');
const { RESOURCE_TYPES, findReferences, completionContext, languageOf } = require('./references');
const { toFileUrl } = require('./workspace');

module.exports = { LineIndex, ResourceIndex, RESOURCE_TYPES, findReferences, completionContext, languageOf, toFileUrl };
