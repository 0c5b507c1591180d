// webpane-archive: packs, lists and reads the page archive (docs/tools.md describes it).
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <random>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Code/WebPane/PageArchive.h"
#include "Common/Console/ResultOutput.h"
#include "Platform/System/ReplaceFile.h"

namespace {

namespace fs = std::filesystem;

int Usage() {
    std::fprintf(stderr,
                 "usage: webpane-archive pack DIR OUT.zip | list ARCHIVE | get URL [--archive FILE] [--out FILE]\n");
    return 2;
}

void Line(const std::string& text) { vemo::console::ResultLine(text.c_str()); }

// Raw deflate of the bytes into `out`; answers their CRC-32.
uint32_t Deflate(const std::string& data, std::string& out) {
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
    out.resize(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(rc == Z_STREAM_END ? z.total_out : 0);
    deflateEnd(&z);
    return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

int Pack(const std::string& dir, const std::string& out) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path());
    if (ec) {
        std::fprintf(stderr, "webpane-archive: cannot read %s\n", dir.c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    const auto pack = [&](const std::string& temp) {
        zipFile zf = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
        if (!zf) return false;
        const std::string password = webpane::ArchivePassword();
        srandom(std::random_device{}());
        bool ok = true;
        for (const fs::path& f : files) {
            std::ifstream in(f, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            const std::string data = bytes.str();
            const std::string name = std::string(webpane::kArchiveFolder) + "/" + fs::relative(f, dir).generic_string();
            std::string body;
            const uint32_t crc = Deflate(data, body);
            if (crc == 0 && !data.empty() && body.empty()) {
                ok = false;
                break;
            }
            // The traditional encryption header: ten random bytes and the CRC's two high bytes,
            // then the deflated data, all under one running cipher.
            std::string member(12, '\0');
            for (int i = 0; i < 10; ++i) member[i] = static_cast<char>(random() & 0xFF);
            member[10] = static_cast<char>((crc >> 16) & 0xFF);
            member[11] = static_cast<char>(crc >> 24);
            member += body;
            webpane::PkCipher cipher(password);
            cipher.Encrypt(reinterpret_cast<unsigned char*>(member.data()), member.size());
            zip_fileinfo zi{};
            if (zipOpenNewFileInZip4_64(zf, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_BEST_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                        0, 1, 0) != ZIP_OK ||
                zipWriteInFileInZip(zf, member.data(), static_cast<unsigned>(member.size())) != ZIP_OK ||
                zipCloseFileInZipRaw64(zf, data.size(), crc) != ZIP_OK) {
                ok = false;
                break;
            }
        }
        return zipClose(zf, nullptr) == ZIP_OK && ok;
    };
    if (vemo::platform::ReplaceFileAtomicallyWith(out, pack)) {
        std::fprintf(stderr, "webpane-archive: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

int List(const std::string& archive) {
    unzFile f = unzOpen64(archive.c_str());
    if (!f) {
        std::fprintf(stderr, "webpane-archive: cannot open %s\n", archive.c_str());
        return 1;
    }
    for (int rc = unzGoToFirstFile(f); rc == UNZ_OK; rc = unzGoToNextFile(f)) {
        char name[1024] = {};
        if (unzGetCurrentFileInfo64(f, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK) Line(name);
    }
    unzClose(f);
    return 0;
}

int Get(const std::string& url, const std::string& archive, const std::string& out) {
    std::string bytes, mime, reason;
    const bool ok = archive.empty() ? webpane::ProvideArchiveResource(url, bytes, mime, &reason)
                                    : webpane::ProvideFromArchive(archive, url, bytes, mime, &reason);
    if (!ok) {
        Line("declined");
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    if (!out.empty()) {
        std::ofstream o(out, std::ios::binary | std::ios::trunc);
        o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!o) {
            std::fprintf(stderr, "webpane-archive: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    Line(mime + " " + std::to_string(bytes.size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    vemo::console::ResultOutput();
    if (argc < 3) return Usage();
    const std::string verb = argv[1];
    if (verb == "pack" && argc == 4) return Pack(argv[2], argv[3]);
    if (verb == "list" && argc == 3) return List(argv[2]);
    if (verb == "get") {
        std::string archive, out;
        for (int i = 3; i < argc; ++i) {
            const std::string a = argv[i];
            if (a == "--archive" && i + 1 < argc) archive = argv[++i];
            else if (a == "--out" && i + 1 < argc) out = argv[++i];
            else return Usage();
        }
        return Get(argv[2], archive, out);
    }
    return Usage();
}
