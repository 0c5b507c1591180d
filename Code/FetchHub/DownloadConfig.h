#pragma once
// The download configuration document, fetched once per process on a detached thread.
//
// GetXmlIniFromWeb: GETs the address named in "ConfigUrl.ini" of the common documents' product
// folder ([DownloadIni] DownloadIniUrl; HostBook's "DownloadIniUrl" when missing). A 200
// answer that is XML is saved as it came, as "Vemo Download.ini" beside it (traced "config
// web"); any other outcome (another status, a refused connection, an answer that is not XML)
// loads that saved copy instead ("config saved", or "config none" when there is none that
// parses). 1 when a document was had, 0 otherwise. The document is only parsed as XML, never
// run, and nothing else of the service reads it.

namespace fetchhub {

int GetXmlIniFromWeb();

}  // namespace fetchhub
