# Embeds `manifest` (a file beside the calling CMakeLists.txt) in the Windows executable `target`
# as its application manifest, a resource; the path is made absolute because resource compilers
# resolve it differently. Nothing elsewhere.
function(combobench_embed_manifest target manifest)
  if(NOT WIN32)
    return()
  endif()
  set(MANIFEST ${CMAKE_CURRENT_SOURCE_DIR}/${manifest})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/manifest.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${MANIFEST})
  if(MSVC)
    target_link_options(${target} PRIVATE /MANIFEST:NO)
  endif()
endfunction()
