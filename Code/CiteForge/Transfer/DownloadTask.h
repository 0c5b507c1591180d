#pragma once
// Hands full-text downloads to the download service: the programs' shared task sender.
#include "Common/Notify/DownloadTask.h"
