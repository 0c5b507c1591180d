#include "Code/RecordVault/Storage/tests/support/StorageTestConfig.h"

#include <fstream>

#include "Code/RecordVault/Storage/StoragePaths.h"

namespace storage_test {

const char* TestMyIni() {
    return "[client]\n"
           "port=3306\n"
           "character_set_client=utf8mb4\n"
           "[RecordVault]\n"
           "port=3306\n"
           "character-set-server=utf8mb4\n"
           "default-storage-engine=INNODB\n"
           "sql-mode=\"STRICT_TRANS_TABLES,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION\"\n"
           "log-output=FILE\n"
           "general-log=1\n"
           "general_log_file=\"Lumio.log\"\n"
           "log-error=\"Lumio.err\"\n"
           // Buffered writes (the data folder only has to outlive the server's process), then
           // a flush method of Windows alone, which the server is not given.
           "innodb_flush_method=fsync\n"
           "innodb_flush_method=normal\n"
           "innodb_temp_data_file_path=ibtmp1:1M:autoextend\n"
           "innodb_log_file_size=8M\n"
           // The buffer pool's page list is neither kept at the end nor read back at the next
           // start; one thread each reads, writes and purges.
           "innodb_buffer_pool_size=32M\n"
           "innodb_buffer_pool_dump_at_shutdown=0\n"
           "innodb_buffer_pool_load_at_startup=0\n"
           "innodb_read_io_threads=1\n"
           "innodb_write_io_threads=1\n"
           "innodb_purge_threads=1\n"
           "innodb_flush_log_at_trx_commit=2\n"
           "innodb_autoextend_increment=4\n";
}

void WriteTestMyIni() {
    std::ofstream f(NativeFilePath(GetMyIniPath()), std::ios::binary | std::ios::trunc);
    f << TestMyIni();
}

}  // namespace storage_test
