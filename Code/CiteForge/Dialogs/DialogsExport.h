#pragma once
// The dialogs the CiteForge library exports to its hosts.
#define CITEFORGE_DIALOG_API __attribute__((visibility("default")))
