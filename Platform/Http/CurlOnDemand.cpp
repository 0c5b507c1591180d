// libcurl loaded at its first use.
//
// libcurl brings some twenty libraries of its own (TLS, Kerberos, LDAP, SSH, RTMP, HTTP/2,
// IDN, compression), and the loader maps and binds every one of them when a program starts,
// although most programs of the suite that can make a request never make one in a run. The
// modules that call libcurl link this library instead of libcurl itself: each function of
// libcurl's interface they call is defined here under its own name and signature, and the
// first call from any thread loads libcurl (dlopen of its soname, local to this module's
// lookups) and takes the addresses of all of them at once. What a caller passes and gets is
// exactly libcurl's; the cost of libcurl's libraries moves from every start to the first
// request.
//
// The definitions are hidden (each module has its own copy, as with every static library of
// the suite), so no other library of the process binds to them, and libcurl loaded locally
// binds to nothing of ours. Should libcurl fail to load (a broken installation, where the
// program would not have started at all before), the reason goes to standard error once and
// every function answers as libcurl does when it cannot work: CURLE_FAILED_INIT, a null
// handle, an unchanged list.
//
// A function of libcurl that no module calls yet is not defined here: a library that starts to
// call one still links (its reference stays open until the program runs), so a test reads every
// module of the build for curl_ references that nothing defines
// (Platform/Http/tests/CurlOnDemandTest.cpp).

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

// curl.h makes these macros that check the number of arguments; the definitions below are the
// functions themselves.
#undef curl_easy_setopt
#undef curl_easy_getinfo
#undef curl_share_setopt

namespace {

// Every function this library forwards, under the name libcurl exports it.
#define VEMO_CURL_FUNCTIONS(X)                                                                     \
    X(curl_global_init) X(curl_global_cleanup) X(curl_version_info) X(curl_free)                   \
    X(curl_easy_init) X(curl_easy_cleanup) X(curl_easy_setopt) X(curl_easy_getinfo)                \
    X(curl_easy_perform) X(curl_easy_reset) X(curl_easy_strerror) X(curl_easy_escape)              \
    X(curl_slist_append) X(curl_slist_free_all)                                                    \
    X(curl_share_init) X(curl_share_setopt) X(curl_share_cleanup) X(curl_share_strerror)           \
    X(curl_mime_init) X(curl_mime_free) X(curl_mime_addpart) X(curl_mime_name)                     \
    X(curl_mime_data) X(curl_mime_filedata) X(curl_mime_type)

struct Curl {
#define VEMO_CURL_POINTER(name) decltype(&::name) name = nullptr;
    VEMO_CURL_FUNCTIONS(VEMO_CURL_POINTER)
#undef VEMO_CURL_POINTER
    bool loaded = false;
};

Curl Load() {
    Curl c;
    void* lib = dlopen(VEMO_CURL_SONAME, RTLD_LAZY | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        std::fprintf(stderr, "%s could not be loaded: %s\n", VEMO_CURL_SONAME, why ? why : "");
        return c;
    }
    bool all = true;
#define VEMO_CURL_RESOLVE(name)                                                                    \
    c.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));                               \
    if (!c.name) {                                                                                 \
        std::fprintf(stderr, "%s has no function %s\n", VEMO_CURL_SONAME, #name);                  \
        all = false;                                                                               \
    }
    VEMO_CURL_FUNCTIONS(VEMO_CURL_RESOLVE)
#undef VEMO_CURL_RESOLVE
    // The library stays loaded for the process's life: handles and callbacks outlive any caller.
    c.loaded = all;
    return c;
}

const Curl& Api() {
    static const Curl curl = Load();
    return curl;
}

// The option's argument read as the type its number says (libcurl's own rule: the option's
// number is its type's base plus its index).
CURLcode SetOption(CURL* handle, CURLoption option, va_list args) {
    const Curl& c = Api();
    if (!c.loaded) return CURLE_FAILED_INIT;
    if (option < CURLOPTTYPE_OBJECTPOINT) return c.curl_easy_setopt(handle, option, va_arg(args, long));
    if (option < CURLOPTTYPE_FUNCTIONPOINT)
        return c.curl_easy_setopt(handle, option, va_arg(args, void*));
    if (option < CURLOPTTYPE_OFF_T)
        return c.curl_easy_setopt(handle, option, va_arg(args, void (*)()));
    if (option < CURLOPTTYPE_BLOB)
        return c.curl_easy_setopt(handle, option, va_arg(args, curl_off_t));
    return c.curl_easy_setopt(handle, option, va_arg(args, void*));
}

CURLSHcode SetShareOption(CURLSH* share, CURLSHoption option, va_list args) {
    const Curl& c = Api();
    if (!c.loaded) return CURLSHE_NOT_BUILT_IN;
    switch (option) {
    case CURLSHOPT_SHARE:
    case CURLSHOPT_UNSHARE:
        return c.curl_share_setopt(share, option, va_arg(args, int));
    case CURLSHOPT_LOCKFUNC:
    case CURLSHOPT_UNLOCKFUNC:
        return c.curl_share_setopt(share, option, va_arg(args, void (*)()));
    default:
        return c.curl_share_setopt(share, option, va_arg(args, void*));
    }
}

const char* const kNotLoaded = "libcurl could not be loaded";

// A call forwarded to libcurl, or the answer libcurl gives when it cannot work.
template <auto Function, typename Result, typename... Args>
Result Forward(Result unloaded, Args... args) {
    const Curl& c = Api();
    return c.loaded ? (c.*Function)(args...) : unloaded;
}

template <auto Function, typename... Args>
void ForwardVoid(Args... args) {
    const Curl& c = Api();
    if (c.loaded) (c.*Function)(args...);
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) {
    return Forward<&Curl::curl_global_init>(CURLE_FAILED_INIT, flags);
}

void curl_global_cleanup(void) {
    ForwardVoid<&Curl::curl_global_cleanup>();
}

curl_version_info_data* curl_version_info(CURLversion stamp) {
    return Forward<&Curl::curl_version_info>(static_cast<curl_version_info_data*>(nullptr), stamp);
}

void curl_free(void* p) {
    ForwardVoid<&Curl::curl_free>(p);
}

CURL* curl_easy_init(void) {
    return Forward<&Curl::curl_easy_init>(static_cast<CURL*>(nullptr));
}

void curl_easy_cleanup(CURL* handle) {
    ForwardVoid<&Curl::curl_easy_cleanup>(handle);
}

CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
    va_list args;
    va_start(args, option);
    const CURLcode r = SetOption(handle, option, args);
    va_end(args);
    return r;
}

CURLcode curl_easy_getinfo(CURL* handle, CURLINFO info, ...) {
    const Curl& c = Api();
    if (!c.loaded) return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return c.curl_easy_getinfo(handle, info, out);
}

CURLcode curl_easy_perform(CURL* handle) {
    return Forward<&Curl::curl_easy_perform>(CURLE_FAILED_INIT, handle);
}

void curl_easy_reset(CURL* handle) {
    ForwardVoid<&Curl::curl_easy_reset>(handle);
}

const char* curl_easy_strerror(CURLcode code) {
    return Forward<&Curl::curl_easy_strerror>(kNotLoaded, code);
}

char* curl_easy_escape(CURL* handle, const char* text, int length) {
    return Forward<&Curl::curl_easy_escape>(static_cast<char*>(nullptr), handle, text, length);
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
    return Forward<&Curl::curl_slist_append>(static_cast<curl_slist*>(nullptr), list, text);
}

void curl_slist_free_all(curl_slist* list) {
    ForwardVoid<&Curl::curl_slist_free_all>(list);
}

CURLSH* curl_share_init(void) {
    return Forward<&Curl::curl_share_init>(static_cast<CURLSH*>(nullptr));
}

CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
    va_list args;
    va_start(args, option);
    const CURLSHcode r = SetShareOption(share, option, args);
    va_end(args);
    return r;
}

CURLSHcode curl_share_cleanup(CURLSH* share) {
    return Forward<&Curl::curl_share_cleanup>(CURLSHE_INVALID, share);
}

const char* curl_share_strerror(CURLSHcode code) {
    return Forward<&Curl::curl_share_strerror>(kNotLoaded, code);
}

curl_mime* curl_mime_init(CURL* handle) {
    return Forward<&Curl::curl_mime_init>(static_cast<curl_mime*>(nullptr), handle);
}

void curl_mime_free(curl_mime* mime) {
    ForwardVoid<&Curl::curl_mime_free>(mime);
}

curl_mimepart* curl_mime_addpart(curl_mime* mime) {
    return Forward<&Curl::curl_mime_addpart>(static_cast<curl_mimepart*>(nullptr), mime);
}

CURLcode curl_mime_name(curl_mimepart* part, const char* name) {
    return Forward<&Curl::curl_mime_name>(CURLE_FAILED_INIT, part, name);
}

CURLcode curl_mime_data(curl_mimepart* part, const char* data, size_t size) {
    return Forward<&Curl::curl_mime_data>(CURLE_FAILED_INIT, part, data, size);
}

CURLcode curl_mime_filedata(curl_mimepart* part, const char* file) {
    return Forward<&Curl::curl_mime_filedata>(CURLE_FAILED_INIT, part, file);
}

CURLcode curl_mime_type(curl_mimepart* part, const char* type) {
    return Forward<&Curl::curl_mime_type>(CURLE_FAILED_INIT, part, type);
}

}  // extern "C"
