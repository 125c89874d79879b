# The World Magnetic Model's coefficient file, turned at configure time into
# a table the core compiles in (docs/formats/wmm-cof.md). The file's
# SHA-256 is checked first: a changed file is a different model.
#   tessary_embed_wmm(<COF file> <SHA-256> <output .inc>)
function(tessary_embed_wmm cof sha256 out)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${cof})
  file(SHA256 ${cof} _actual)
  if(NOT _actual STREQUAL sha256)
    message(FATAL_ERROR "${cof}: SHA-256 ${_actual}, expected ${sha256}")
  endif()
  file(STRINGS ${cof} _lines)
  list(POP_FRONT _lines _head)
  # "    2025.0            WMM-2025     11/13/2024": epoch, name, release date.
  if(NOT _head MATCHES "^ *([0-9]+\\.[0-9]+) +([A-Z]+-[0-9]+) +([0-9/]+) *$")
    message(FATAL_ERROR "${cof}: no model header in '${_head}'")
  endif()
  set(_epoch ${CMAKE_MATCH_1})
  set(_name ${CMAKE_MATCH_2})
  set(_rows "")
  set(_count 0)
  set(_number "-?[0-9]+\\.[0-9]+")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^9+$")
      break()
    endif()
    if(NOT _line MATCHES "^ *([0-9]+) +([0-9]+) +(${_number}) +(${_number}) +(${_number}) +(${_number}) *$")
      message(FATAL_ERROR "${cof}: unreadable line '${_line}'")
    endif()
    string(APPEND _rows "    {${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${CMAKE_MATCH_4}, "
                        "${CMAKE_MATCH_5}, ${CMAKE_MATCH_6}},\n")
    math(EXPR _count "${_count} + 1")
  endforeach()
  # Degree and order 12: n from 1 to 12, m from 0 to n.
  if(NOT _count EQUAL 90)
    message(FATAL_ERROR "${cof}: ${_count} coefficient lines, expected 90")
  endif()
  file(CONFIGURE OUTPUT ${out} CONTENT "// Written by cmake/EmbedWmm.cmake from ${_name}'s coefficient file.
inline constexpr double kModelEpoch = ${_epoch};
inline constexpr const char kModelFileName[] = \"${_name}\";
inline constexpr Coefficient kCoefficients[] = {
${_rows}};
" @ONLY)
endfunction()
