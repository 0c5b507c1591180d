#include "tests/harness/FastMyIni.h"

#include <filesystem>
#include <fstream>

namespace recordvault_test {

std::string MyIniPath(const std::string& root) { return root + "/Documents/Ostar/Vemo Lumio/vunsupport/my.ini"; }

void WriteFastMyIni(const std::string& root, bool largeData, bool flushEachCommit) {
    std::string path = MyIniPath(root);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << "[client]\n"
         "port=3306\n"
         "character_set_client=utf8mb4\n"
         "[RecordVault]\n"
         "port=3306\n"
         "character-set-server=utf8mb4\n"
         "default-storage-engine=INNODB\n"
         "sql-mode=\"STRICT_TRANS_TABLES,NO_AUTO_CREATE_USER,NO_ENGINE_SUBSTITUTION\"\n"
         "log-output=FILE\n"
         "general_log_file=\"Lumio.log\"\n"
         "log-error=\"Lumio.err\"\n"
      // The buffer pool's page list is neither written at the end nor read back at the next
      // start (a test's server reads the few pages its queries need), and one thread each
      // reads, writes and purges.
      << (largeData ? ""
                    : "innodb_log_file_size=8M\n"
                      "innodb_buffer_pool_size=32M\n"
                      "innodb_buffer_pool_dump_at_shutdown=0\n"
                      "innodb_buffer_pool_load_at_startup=0\n"
                      "innodb_read_io_threads=1\n"
                      "innodb_write_io_threads=1\n"
                      "innodb_purge_threads=1\n")
      << "innodb_flush_log_at_trx_commit=" << (flushEachCommit ? 1 : 2) << "\n"
      << "innodb_autoextend_increment=4\n"
      // Buffered rather than direct writes: a test's data folder is copied in just before the
      // server opens it (direct reads would first write the copy out to the disk), and it
      // only has to outlive the server's process, not the machine. A temporary tablespace,
      // log buffer and Aria page cache of a few pages are all a test's queries need.
      << "innodb_flush_method=fsync\n"
         "innodb_temp_data_file_path=ibtmp1:1M:autoextend\n"
         "innodb_log_buffer_size=2M\n"
         "aria_pagecache_buffer_size=128K\n";
}

}  // namespace recordvault_test
