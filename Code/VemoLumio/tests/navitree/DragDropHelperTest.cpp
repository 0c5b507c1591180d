// The drag and drop helpers on their own: the drop target's effect for the keys held and the
// effects the source allows, the data object's entries and answers, and its format enumerator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Code/VemoLumio/Panes/DragDropHelper.h"

namespace {

using DragDropHelper::CIDropTarget;

constexpr DWORD kNone = DROPEFFECT_NONE, kCopy = DROPEFFECT_COPY, kMove = DROPEFFECT_MOVE, kLink = DROPEFFECT_LINK;

TEST(DropEffect, KeysAndAllowedEffectsGiveTheEffect) {
    const DWORD all = kCopy | kMove | kLink;
    const struct {
        DWORD keys, allowed, effect;
    } cases[] = {
        {0, all, kMove},                              // no key: a move first
        {0, kCopy | kLink, kCopy},                    // then a copy
        {0, kLink, kLink},                            // then a link
        {0, kNone, kNone},
        {MK_CONTROL, all, kCopy},
        {MK_CONTROL, kMove, kNone},                   // a key asks for one effect only
        {MK_SHIFT, all, kMove},
        {MK_SHIFT, kCopy, kNone},
        {MK_CONTROL | MK_SHIFT, all, kLink},
        {MK_CONTROL | MK_SHIFT, kCopy | kMove, kNone},  // no link allowed: no drop
        {MK_RBUTTON, kCopy | kMove, kMove},           // the right button is no modifier
        {MK_LBUTTON | MK_CONTROL, kCopy | kMove, kCopy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("keys " + std::to_string(c.keys) + " allowed " + std::to_string(c.allowed));
        EXPECT_EQ(CIDropTarget::ChooseEffect(true, c.keys, c.allowed), c.effect);
        EXPECT_EQ(CIDropTarget::ChooseEffect(false, c.keys, c.allowed), kNone);  // not taken: none
    }
}

HGLOBAL Block(const void* bytes, size_t n) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(g), bytes, n);
    GlobalUnlock(g);
    return g;
}

std::string Text(HGLOBAL g) {
    const auto* p = static_cast<const char*>(GlobalLock(g));
    std::string s(p, GlobalSize(g));
    GlobalUnlock(g);
    return s;
}

FORMATETC Format(CLIPFORMAT cf, DWORD tymed = TYMED_HGLOBAL, DWORD aspect = DVASPECT_CONTENT) {
    return FORMATETC{cf, nullptr, aspect, -1, tymed};
}

// The owner's reference and the data object's copies: SetData with release takes the block
// over (freed with the object), without release keeps a copy of its own (the caller's stays
// the caller's); GetData hands out copies that outlive the object.
TEST(DataObject, EntriesAreTakenOverOrCopiedAndHandedOutAsCopies) {
    auto* source = new DragDropHelper::CIDropSource;
    auto* data = new DragDropHelper::CIDataObject(source);
    FORMATETC text = Format(CF_TEXT), files = Format(CF_HDROP);
    STGMEDIUM given{};
    given.tymed = TYMED_HGLOBAL;
    given.hGlobal = Block("caption", 8);
    ASSERT_EQ(data->SetData(&text, &given, TRUE), S_OK);
    HGLOBAL mine = Block("files", 6);
    STGMEDIUM copied{};
    copied.tymed = TYMED_HGLOBAL;
    copied.hGlobal = mine;
    ASSERT_EQ(data->SetData(&files, &copied, FALSE), S_OK);
    EXPECT_EQ(data->SetData(nullptr, &copied, FALSE), E_INVALIDARG);
    std::memcpy(GlobalLock(mine), "FILES", 5);  // the object kept its own copy
    GlobalUnlock(mine);
    GlobalFree(mine);

    STGMEDIUM out{};
    ASSERT_EQ(data->GetData(&text, &out), S_OK);
    EXPECT_NE(out.hGlobal, given.hGlobal);
    STGMEDIUM out2{};
    ASSERT_EQ(data->GetData(&files, &out2), S_OK);
    EXPECT_EQ(Text(out2.hGlobal), std::string("files", 6));
    FORMATETC other = Format(CF_UNICODETEXT);
    STGMEDIUM none{};
    EXPECT_EQ(data->GetData(&other, &none), DV_E_FORMATETC);
    FORMATETC wrongMedium = Format(CF_TEXT, TYMED_ISTREAM);
    EXPECT_EQ(data->GetData(&wrongMedium, &none), DV_E_FORMATETC);

    // The counts: one each for the maker; the object holds the source until it goes.
    EXPECT_EQ(source->AddRef(), 3u);
    EXPECT_EQ(source->Release(), 2u);
    EXPECT_EQ(data->Release(), 0u);
    EXPECT_EQ(source->Release(), 0u);
    EXPECT_EQ(Text(out.hGlobal), std::string("caption", 8));  // still ours
    ReleaseStgMedium(&out);
    ReleaseStgMedium(&out2);
}

TEST(DataObject, QueryGetDataNamesWhatDoesNotMatch) {
    auto* data = new DragDropHelper::CIDataObject(nullptr);
    FORMATETC text = Format(CF_TEXT);
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = Block("x", 2);
    ASSERT_EQ(data->SetData(&text, &m, TRUE), S_OK);
    const struct {
        FORMATETC request;
        HRESULT answer;
    } cases[] = {
        {Format(CF_TEXT), S_OK},
        {Format(CF_TEXT, TYMED_HGLOBAL | TYMED_ISTREAM), S_OK},
        {Format(CF_TEXT, TYMED_HGLOBAL, 4), DV_E_DVASPECT},  // DVASPECT_ICON
        {Format(CF_HDROP), DV_E_CLIPFORMAT},
        {Format(CF_TEXT, TYMED_ISTREAM), DV_E_TYMED},
    };
    for (const auto& c : cases) {
        FORMATETC r = c.request;
        EXPECT_EQ(data->QueryGetData(&r), c.answer) << r.cfFormat << " " << r.tymed << " " << r.dwAspect;
    }
    EXPECT_EQ(data->QueryGetData(nullptr), E_INVALIDARG);
    FORMATETC out{};
    EXPECT_EQ(data->GetCanonicalFormatEtc(&text, &out), DATA_S_SAMEFORMATETC);
    IEnumFORMATETC* e = nullptr;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_GET, nullptr), E_POINTER);
    data->Release();
}

TEST(FormatEnumerator, NextSkipResetAndClone) {
    auto* data = new DragDropHelper::CIDataObject(nullptr);
    const CLIPFORMAT cfs[] = {CF_TEXT, CF_HDROP, CF_UNICODETEXT};
    for (CLIPFORMAT cf : cfs) {
        FORMATETC f = Format(cf);
        STGMEDIUM m{};
        m.tymed = TYMED_HGLOBAL;
        m.hGlobal = Block("x", 1);
        ASSERT_EQ(data->SetData(&f, &m, TRUE), S_OK);
    }
    IEnumFORMATETC* e = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &e), S_OK);
    data->Release();  // the enumerator has its own copy
    FORMATETC got[4] = {};
    ULONG fetched = 99;
    EXPECT_EQ(e->Next(0, got, &fetched), S_FALSE);
    EXPECT_EQ(e->Next(2, got, nullptr), S_FALSE);  // more than one without a count: nothing
    EXPECT_EQ(e->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_TEXT);
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    EXPECT_EQ(e->Clone(nullptr), E_POINTER);
    EXPECT_EQ(e->Next(4, got, &fetched), S_FALSE);  // only two were left
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    EXPECT_EQ(got[1].cfFormat, CF_UNICODETEXT);
    EXPECT_EQ(e->Next(1, got, &fetched), S_FALSE);  // at the end
    // The clone goes on from where it was made.
    EXPECT_EQ(clone->Next(2, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    EXPECT_EQ(clone->Reset(), S_OK);
    EXPECT_EQ(clone->Skip(3), S_FALSE);  // reaching the end: not moved
    EXPECT_EQ(clone->Skip(2), S_OK);
    EXPECT_EQ(clone->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0].cfFormat, CF_UNICODETEXT);
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(e->Release(), 0u);
}

TEST(DropSource, ButtonsEscapeAndTheDroppedFlag) {
    auto* source = new DragDropHelper::CIDropSource;
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_RBUTTON), S_OK);
    EXPECT_FALSE(source->Dropped());
    EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_FALSE(source->Dropped());
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_CONTROL), DRAGDROP_S_DROP);
    EXPECT_TRUE(source->Dropped());
    EXPECT_EQ(source->GiveFeedback(kMove), DRAGDROP_S_USEDEFAULTCURSORS);
    EXPECT_EQ(source->Release(), 0u);
}

}  // namespace
