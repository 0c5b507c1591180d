# Build step of the shipped styles: the text form IN becomes the style file OUT (protoc
# refuses a style that misses a required field).
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${PROTOC} --encode=literalstyle.Style -I ${SCHEMA_DIR} literalstyle.proto
                INPUT_FILE ${IN} OUTPUT_FILE ${OUT}.tmp ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "cannot encode ${IN}: ${err}")
endif()
file(RENAME ${OUT}.tmp ${OUT})
