# Build step: lays FROM (the shipped settings) at TO unless a file is there already, so that a
# user's own settings beside the programs ("ZyClient.ini" naming a database server) outlive
# every build; a missing file is laid again.
#   cmake -DFROM=<shipped file> -DTO=<file beside the programs> -P cmake/LaySettings.cmake
if(NOT EXISTS "${TO}")
  get_filename_component(folder "${TO}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${FROM}" "${TO}")
endif()
