// The entry of an MFC program (Platform::MfcMain): its application object's run.
#include "Platform/Controls/Afx.h"

int main() { return AfxWinMain(); }
