#include "Code/WebPane/PageJson.h"

#include "Platform/Text/Unicode.h"

namespace webpane {
namespace {

// The deepest nesting of arrays and objects outside strings.
size_t Depth(const std::string& text) {
    size_t depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
        else if ((c == ']' || c == '}') && depth) --depth;
    }
    return deepest;
}

}  // namespace

void ParseCommand(const std::string& text, rapidjson::Document& doc) {
    if (text.size() <= kMaxPageRequest && Depth(text) <= kMaxJsonDepth) {
        doc.Parse<rapidjson::kParseValidateEncodingFlag>(text.c_str(), text.size());
        if (!doc.HasParseError()) return;
    }
    doc.SetObject();
}

const rapidjson::Value* GetJsonMember(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto m = object.FindMember(name);
    return m == object.MemberEnd() ? nullptr : &m->value;
}

std::wstring GetJsonString(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* v = GetJsonMember(object, name);
    if (!v || !v->IsString() || v->GetStringLength() > kMaxPageText * 4) return L"";
    std::wstring out = vemo::text::Utf8ToWide(std::string(v->GetString(), v->GetStringLength()));
    return out.size() <= kMaxPageText ? out : L"";
}

int GetJsonInt(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* v = GetJsonMember(object, name);
    return v && v->IsInt() ? v->GetInt() : 0;
}

void TrimBlank(std::wstring& text) {
    const wchar_t* blank = L" \n\r\t";
    const size_t first = text.find_first_not_of(blank);
    if (first == std::wstring::npos) return text.clear();
    text = text.substr(first, text.find_last_not_of(blank) - first + 1);
}

void WriteString(JsonWriter& json, const std::wstring& text) {
    const std::string utf8 = vemo::text::WideToUtf8(text);
    json.String(utf8.c_str(), static_cast<rapidjson::SizeType>(utf8.size()));
}

std::string JsonObject(const std::vector<std::pair<const char*, std::wstring>>& members) {
    rapidjson::StringBuffer text;
    JsonWriter json(text);
    json.StartObject();
    for (const auto& [name, value] : members) {
        json.Key(name);
        WriteString(json, value);
    }
    json.EndObject();
    return text.GetString();
}

std::string ScriptString(const std::string& text) {
    rapidjson::StringBuffer buffer;
    JsonWriter json(buffer);
    json.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    const std::string quoted = buffer.GetString();  // "...", with \" \\ and controls escaped
    std::string out;
    out.reserve(quoted.size());
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        const char c = quoted[i];
        if (c == '\'') {
            out += "\\'";
        } else {
            out += c;
        }
    }
    // Line and paragraph separators end a script string in older engines: escape them too.
    for (size_t p = 0; (p = out.find("\xE2\x80\xA8", p)) != std::string::npos;) out.replace(p, 3, "\\u2028");
    for (size_t p = 0; (p = out.find("\xE2\x80\xA9", p)) != std::string::npos;) out.replace(p, 3, "\\u2029");
    return out;
}

}  // namespace webpane
