# Run by the install (see CMakeLists.txt): links the render fonts into
# share/glyphmint/fonts/, and again the fallback faces into
# share/glyphmint/fallback/. GLYPHMINT_FONT_LINKS holds "source|name" pairs,
# GLYPHMINT_FONTS_SUBDIR the folder under the prefix.
set(fonts_dir "${CMAKE_INSTALL_PREFIX}/${GLYPHMINT_FONTS_SUBDIR}")
set(staged_dir "$ENV{DESTDIR}${fonts_dir}")
message(STATUS "Installing: ${staged_dir} (links to the Debian font files)")
file(REMOVE_RECURSE "${staged_dir}")
file(MAKE_DIRECTORY "${staged_dir}")
foreach(pair IN LISTS GLYPHMINT_FONT_LINKS)
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 name)
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    file(RELATIVE_PATH target "${fonts_dir}" "${source}")
  else()
    set(target "${source}")
  endif()
  file(CREATE_LINK "${target}" "${staged_dir}/${name}" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${staged_dir}/${name}")
endforeach()
