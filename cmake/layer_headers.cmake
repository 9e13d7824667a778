# SPDX-License-Identifier: GPL-3.0-or-later
# Headers are included as "<folder>/name.h". A target sees a folder of src/
# only when it links a library of that layer: each layer publishes an include
# root that holds nothing but a link to its own folder, so an include the
# links do not allow (the model including a window, say) fails to build.
function(laserpic_layer_headers target folder)
  set(root ${CMAKE_BINARY_DIR}/layer_headers/${folder})
  set(link ${root}/${folder})
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} points_to)
  endif()
  if(NOT points_to STREQUAL ${CMAKE_SOURCE_DIR}/src/${folder})
    file(REMOVE ${link})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${link} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
