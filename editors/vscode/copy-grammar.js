// Copies the grammar from editors/ into the extension, which may only hold files of its folder.
'use strict';
const fs = require('fs');
const path = require('path');

const target = path.join(__dirname, 'syntaxes');
fs.mkdirSync(target, { recursive: true });
fs.copyFileSync(path.join(__dirname, '..', 'brel2.tmLanguage.json'),
                path.join(target, 'brel2.tmLanguage.json'));
