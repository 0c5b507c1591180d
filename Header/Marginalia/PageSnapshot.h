#pragma once
// Pictures of areas of document pages for picture notes, and the GUID texts that name them.
//
// RenderPageAreaToBmp draws an area of a page through the reader engine: it loads the engine's
// libraries ("libeay32", "Pixmill", "freetype", "Leafscan") by full path from the common
// program files folder + "\Ostar\Bin\", opens the document (entry 4 with the path in the ANSI
// code page, else entry 0x8f with the wide path), draws the area at 100 per cent into a
// bitmap of the area's size (entry 0x21, the memory context's viewport origin at (-x, -y)),
// saves it as a BMP file with the GDI+ encoder FindImageEncoder finds, closes the document
// (entry 7) and frees the libraries; nothing stays loaded. x, y, width and height are pixels
// of the page at 100 per cent (96 pixels an inch). The area is cut to the page (entry 0x22,
// when the engine has it; else to the bitmap limits of the GDI layer).
//
// Result: 1 when the picture was written, and also when the engine is not installed (nothing
// written); 0 when the document cannot be opened, the area is empty or lies off the page, or
// the picture could not be drawn or written (no file is left then). Runs on the caller's
// thread and keeps no state between calls.

#include <string>

#include "Header/Marginalia/MarginaliaExport.h"
#include "Platform/Com/ClassTable.h"

MARGINALIA_API int RenderPageAreaToBmp(const std::wstring& documentPath, const std::wstring& bmpPath, int page, int x,
                                       int y, int width, int height);

// The index among the GDI+ image encoders of the one for the file name's extension (".png"
// "image/png", ".jpg" and ".jpeg" "image/jpeg", ".gif" "image/gif", any other "image/bmp";
// compared case-sensitively over the listed extension's length), its class id in *encoder;
// -1 when there is none.
MARGINALIA_API int FindImageEncoder(const std::wstring& fileName, CLSID* encoder);

// A new GUID as 32 upper-case hexadecimal digits (the first 32-bit part, the two 16-bit parts,
// the eight bytes); empty when no GUID can be made.
MARGINALIA_API std::wstring NewGuidText();
