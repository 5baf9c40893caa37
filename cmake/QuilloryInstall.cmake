# What an install adds besides the programs and libraries.

# quillory_install_gzipped(FILE DESTINATION): installs FILE of the current folder compressed
# (FILE.gz, made at build time without a time stamp, so builds give the same bytes), as
# Debian keeps manual pages and change logs.
function(quillory_install_gzipped file destination)
  get_filename_component(name ${file} NAME)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  set(output ${CMAKE_BINARY_DIR}/gzipped/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/gzipped
    COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\"" sh ${source} ${output}
    DEPENDS ${source} VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${output})
  install(FILES ${output} DESTINATION ${destination})
endfunction()

# quillory_install_man_page(PAGE): the roff page PAGE (e.g. quillory.1) into
# share/man/man<section>.
function(quillory_install_man_page page)
  string(REGEX REPLACE ".*\\.([1-9])$" "\\1" section ${page})
  quillory_install_gzipped(${page} share/man/man${section})
endfunction()
