#pragma once
// CUIFactoryHolder: the module's one skin factory, made on first use and shared by every
// dialog of the module.
//
// The holder is a template over the factory interface, which must offer
//   static std::shared_ptr<Factory> NewUIFactory(unsigned)   a new factory
//   void SetSkinFile(const wchar_t* fileName)               the skin description to load
// so that a module instantiates it with its skin engine's IUIFactory and tests with a
// stand-in. Instance() is the process-wide holder of that instantiation (a thread-safe
// static, empty until GetUIFactory). GetUIFactory makes the factory on its first call, gives
// it the skin description Skin::kFile ("QRVUIDes.xml" unless the module names its own skin
// with a second argument), and hands out another shared pointer to the same
// factory on every call. Making the factory is not guarded: it happens on the user-interface
// thread, where every dialog asks for it.

#include <memory>

// The skin description of the main program's modules.
struct QrvSkinFile {
    static constexpr const wchar_t* kFile = L"QRVUIDes.xml";
};

template <class Factory, class Skin = QrvSkinFile>
class CUIFactoryHolderT {
public:
    static CUIFactoryHolderT& Instance() {
        static CUIFactoryHolderT holder;
        return holder;
    }

    // A copy of the factory (null when the skin engine could not make one).
    bool GetUIFactory(std::shared_ptr<Factory>& factory) {
        if (!m_factory) {
            m_factory = Factory::NewUIFactory(0);
            if (m_factory) m_factory->SetSkinFile(Skin::kFile);
        }
        factory = m_factory;
        return factory != nullptr;
    }

    CUIFactoryHolderT(const CUIFactoryHolderT&) = delete;
    CUIFactoryHolderT& operator=(const CUIFactoryHolderT&) = delete;

private:
    CUIFactoryHolderT() = default;
    std::shared_ptr<Factory> m_factory;
};
