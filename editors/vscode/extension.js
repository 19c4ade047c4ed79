// Starts `gorsalc lsp` for Brel2 files and restarts it when its settings change.
'use strict';
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function startClient() {
  const settings = vscode.workspace.getConfiguration('brel2');
  // Without a transport the client speaks over the program's standard input and output and
  // passes no extra argument.
  const server = { command: settings.get('gorsalcPath') || 'gorsalc', args: ['lsp'] };
  const options = {
    documentSelector: [{ scheme: 'file', language: 'brel2' }],
    initializationOptions: { kasm: settings.get('kasm') },
  };
  client = new LanguageClient('brel2', 'Brel2 (gorsalc lsp)', server, options);
  return client.start();
}

function activate(context) {
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration(async (event) => {
    if (!event.affectsConfiguration('brel2')) return;
    await client.stop();
    await startClient();
  }));
  return startClient();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
