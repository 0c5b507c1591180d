// Built with the storage tests: the storage headers that the tools and benchmarks reach compile
// without the driver's header, which stays in the storage sources.
#include "Code/RecordVault/Storage/RowMappers.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Code/RecordVault/Storage/WebMergeSupport.h"

#ifdef _mysql_h
#error "a storage header includes the driver's header <mysql.h>"
#endif
