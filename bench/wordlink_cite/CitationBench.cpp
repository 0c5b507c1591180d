// The add-in's citation data over the word processor's object model in this process: every
// citation field of a document of 300 fields (200 records, data up to 30,000 characters) read,
// parsed and given its mark as the numbering pass does; the literal test over those fields;
// author-list normalisation; and the formatter's share of a reference list of 200 and 1,000
// entries.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Header/CiteForge/LiteralDataHanding.h"
#include "Header/CiteForge/LiteralStyle.h"
#include "Header/CiteForge/StyleFile.h"
#include "Code/WordLinkX64/CitationData.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Word/Word.h"

namespace {

using vemo::platform::com::IntVariant;
using vemo::platform::com::TextVariant;
using vemo::platform::word::InvokeByName;

VARIANT Get(IDispatch* object, const wchar_t* name, std::vector<VARIANT> args = {}) {
    VARIANT v;
    VariantInit(&v);
    // HRESULT dropped: the benchmark measures the calls; an empty answer shows in its checks.
    (void)InvokeByName(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, args, &v);
    for (auto& a : args)
        if (a.vt == VT_BSTR) VariantClear(&a);  // lent objects stay the caller's
    return v;
}

SLiteratureInfo Record(int i) {
    SLiteratureInfo r;
    r.sLiterGuid = L"{" + std::to_wstring(100000 + i) + L"-REC}";
    r.sVunGuid = L"{UNIT}";
    r.sTitle = L"A study of citation number " + std::to_wstring(i) + L" " + std::wstring(i % 7 * 900, L't');
    r.sAuthors = L"Smith, John;Doe, Jane;张三";
    r.sYear = std::to_wstring(1990 + i % 30);
    r.sMedia = L"Journal " + std::to_wstring(i % 20);
    r.sStyle = L"5";
    r.sLCID = i % 2 ? L"1033" : L"2052";
    r.sVolume = L"12";
    r.sPeriod = L"3";
    r.sPage = L"100-120";
    r.sDOI = L"10.1000/" + std::to_wstring(i);
    return r;
}

struct Document {
    IDispatch* app = nullptr;
    IDispatch* doc = nullptr;
    IDispatch* fields = nullptr;
    long count = 0;
};

Document& Doc() {
    static Document d = [] {
        Document d;
        d.app = vemo::platform::word::CreateApplication();
        VARIANT docs = Get(d.app, L"Documents");
        VARIANT doc = Get(docs.pdispVal, L"Add");
        d.doc = doc.pdispVal;
        VARIANT fields = Get(d.doc, L"Fields");
        d.fields = fields.pdispVal;
        for (int i = 0; i < 300; ++i) {
            wordlink::CitationKeys keys;
            wordlink::CitationEntries entries;
            for (int k = 0; k < 1 + i % 5; ++k) {
                const SLiteratureInfo r = Record((i * 7 + k * 13) % 200);
                keys.push_back(wordlink::CitationKeyOf(r));
                *entries[keys.back()].record = r;
            }
            std::wstring xml = wordlink::CreateXML(entries, keys);
            if (xml.size() > 30000) xml = wordlink::RepairCitationXml(xml.substr(0, 30000));
            VARIANT content = Get(d.doc, L"Content");
            VARIANT end = Get(content.pdispVal, L"End");
            VARIANT range = Get(d.doc, L"Range", {IntVariant(end.lVal - 1), IntVariant(end.lVal - 1)});
            VARIANT field = Get(d.fields, L"Add",
                                {vemo::platform::com::LentObjectVariant(range.pdispVal), IntVariant(81),
                                 TextVariant(wordlink::NewCitationFieldCode().substr(6))});
            // HRESULT dropped: the benchmark measures the calls; an empty answer shows in its checks.
            (void)InvokeByName(field.pdispVal, L"Data", DISPATCH_PROPERTYPUT, {TextVariant(xml)}, nullptr);
            VariantClear(&field);
            VariantClear(&range);
            VariantClear(&content);
        }
        VARIANT n = Get(d.fields, L"Count");
        d.count = n.lVal;
        return d;
    }();
    return d;
}

// One numbering pass: each field's code tested, data read and parsed, the records merged into
// the order, the mark written into its result.
void BM_NumberingPass300Fields(benchmark::State& state) {
    Document& d = Doc();
    for (auto _ : state) {
        wordlink::CitationKeys order;
        wordlink::CitationEntries data;
        for (long i = 1; i <= d.count; ++i) {
            VARIANT field = Get(d.fields, L"Item", {IntVariant(i)});
            VARIANT code = Get(field.pdispVal, L"Code");
            VARIANT text = Get(code.pdispVal, L"Text");
            VARIANT blob = Get(field.pdispVal, L"Data");
            wordlink::CitationKeys keys;
            wordlink::CitationEntries map;
            wordlink::ParseCitationXml(std::wstring(blob.bstrVal, SysStringLen(blob.bstrVal)), keys, map);
            std::wstring mark = L"[";
            for (const auto& k : keys) {
                if (!data.count(k)) {
                    order.push_back(k);
                    wordlink::CopyCitationEntry(map[k], data[k]);
                }
                mark += std::to_wstring(order.size()) + L",";
            }
            mark.back() = L']';
            VARIANT result = Get(field.pdispVal, L"Result");
            // HRESULT dropped: the benchmark measures the calls; an empty answer shows in its checks.
            (void)InvokeByName(result.pdispVal, L"Text", DISPATCH_PROPERTYPUT, {TextVariant(mark)}, nullptr);
            for (VARIANT* v : {&field, &code, &text, &blob, &result}) VariantClear(v);
        }
        benchmark::DoNotOptimize(order);
    }
}
BENCHMARK(BM_NumberingPass300Fields)->Unit(benchmark::kMillisecond);

void BM_FieldHasLiteral300Fields(benchmark::State& state) {
    Document& d = Doc();
    const std::wstring key = wordlink::CitationKeyOf(Record(199));
    for (auto _ : state) {
        int hits = 0;
        for (long i = 1; i <= d.count; ++i) {
            VARIANT field = Get(d.fields, L"Item", {IntVariant(i)});
            VARIANT blob = Get(field.pdispVal, L"Data");
            hits += wordlink::CitationDataHasId(std::wstring(blob.bstrVal, SysStringLen(blob.bstrVal)), key);
            VariantClear(&blob);
            VariantClear(&field);
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_FieldHasLiteral300Fields)->Unit(benchmark::kMillisecond);

void BM_NormalizeAuthorList(benchmark::State& state) {
    const std::vector<std::wstring> texts = {L"Smith, John; Doe, Jane", L"张三；李四，王五", L"John Robert Smith;Jane   Doe",
                                             L"李四, Smith J", L"Smith,J.R.; O'Brien, Pat; 张三 Smith"};
    size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wordlink::NormalizeAuthorList(texts[n % texts.size()], L";"));
        ++n;
    }
    state.SetItemsProcessed(static_cast<int64_t>(n));
}
BENCHMARK(BM_NormalizeAuthorList);

// The formatter's share of a reference list: every entry's field map formatted by the shipped
// numeric style.
void BM_FormatterOfReferenceList(benchmark::State& state) {
    static literalstyle::Style style = [] {
        literalstyle::Style s;
        citeforge::ReadStyleFile(citeforge::DefaultStylePath(L"国标7714-2005.els"), s);
        return s;
    }();
    std::vector<std::map<std::wstring, std::wstring>> maps;
    for (int i = 0; i < state.range(0); ++i) maps.push_back(wordlink::ReferenceFieldMap(Record(i), L"journal"));
    for (auto _ : state) {
        for (const auto& m : maps) {
            citeforge::LiteralFieldMap record(m.begin(), m.end()), formatted;
            citeforge::CLiteralDataHanding formatter(&style);
            formatter.InitRefListNameRules();
            formatter.FormatReferenceFields(record, formatted);
            benchmark::DoNotOptimize(formatted);
        }
    }
}
BENCHMARK(BM_FormatterOfReferenceList)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
