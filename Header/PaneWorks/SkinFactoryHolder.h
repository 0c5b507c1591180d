#pragma once
// CUIFactoryHolder: the factory holder of a module that links the skin engine (PaneWorks). Its
// dialogs ask CUIFactoryHolder::Instance().GetUIFactory for the module's one skin factory, made
// on first use with the skin description "QRVUIDes.xml" (UIFactoryHolder.h).

#include "Header/PaneWorks/UIFactoryHolder.h"
#include "Header/PaneWorks/UIFactory.h"

using CUIFactoryHolder = CUIFactoryHolderT<Oru::IUIFactory>;
