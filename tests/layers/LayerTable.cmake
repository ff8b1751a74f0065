# The layer check against a scratch tree: every spelling of an include from each folder
# to each other folder, and the cases where only resolving the path tells the layer.
# Each upward include must be reported with its file and line, nothing else may be.
#
#   cmake -DBRENNIX_SOURCE_DIR=<source tree> -DBRENNIX_SCRATCH=<empty-able folder> -P LayerTable.cmake

cmake_minimum_required(VERSION 3.22)
include("${BRENNIX_SOURCE_DIR}/cmake/BrennixLayers.cmake")

set(scratch "${BRENNIX_SCRATCH}")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")

# Which folder may include which, written out on its own: U marks an include from the
# row's folder into the column's that goes up (or sideways out of the control library).
set(folders engine processor widgetkit uicore panels editor plugin standalone)
#                    eng pro wid uic pan edi plu sta
set(upward_engine     -   U   U   U   U   U   U   U)
set(upward_processor  .   -   U   U   U   U   U   U)
set(upward_widgetkit  U   U   -   U   U   U   U   U)
set(upward_uicore     .   .   .   -   U   U   U   U)
set(upward_panels     .   .   .   .   -   U   U   U)
set(upward_editor     .   .   .   .   .   -   U   U)
set(upward_plugin     .   .   .   .   .   .   -   .)
set(upward_standalone .   .   .   .   .   .   .   -)

foreach(folder IN LISTS folders)
    file(WRITE "${scratch}/${folder}/Target.h" "#pragma once\n")
endforeach()

# Each spelling: its name, where the including file sits inside its folder, and the
# include line (@ stands for the folder included from).
set(forms
    "quotes|Quotes.cpp|#include \"@/Target.h\""
    "angle brackets|Angle.h|#include <@/Target.h>"
    "spaces after # and include|Spaced.hpp|#  include   \"@/Target.h\""
    "tabs and indent|deep/Tabs.inl|\t #\tinclude\t<@/Target.h>"
    "no space before the path|NoSpace.cc|#include\"@/Target.h\""
    "one ../|DotDot.cpp|#include \"../@/Target.h\""
    "two ../|voice/DotDotTwice.cpp|#include \"../../@/Target.h\""
    "three ../ from a .ipp|a/b/DotDotThree.ipp|#include \"../../../@/Target.h\""
    "./ then ../|sub/DotFirst.h|#include \"./../../@/Target.h\""
    "angle brackets with ../|sub/AngleDotDot.cpp|#include <../../@/Target.h>"
    "a detour through other folders|sub/Detour.cpp|#include \"../sub/../../@/./Target.h\""
    "include_next|Next.cpp|#include_next <@/Target.h>"
    "backslashes|sub/Backslash.cpp|#include \"..\\..\\@\\Target.h\"")

# Expected findings as "<file>:<line>" with the case's name beside them.
set(expected "")
set(names "")
foreach(form IN LISTS forms)
    string(REPLACE "|" ";" parts "${form}")
    list(GET parts 0 form_name)
    list(GET parts 1 place)
    list(GET parts 2 pattern)
    foreach(from IN LISTS folders)
        set(text "// ${form_name}\n")
        set(line 1)
        set(column 0)
        foreach(to IN LISTS folders)
            list(GET upward_${from} ${column} mark)
            math(EXPR column "${column} + 1")
            if(mark STREQUAL "-")
                continue()
            endif()
            math(EXPR line "${line} + 1")
            string(REPLACE "@" "${to}" include_line "${pattern}")
            string(APPEND text "${include_line}\n")
            set(file "${scratch}/${from}/${place}")
            list(APPEND names "${file}:${line}=${form_name}: ${from}/ -> ${to}/")
            if(mark STREQUAL "U")
                list(APPEND expected "${file}:${line}")
            endif()
        endforeach()
        file(WRITE "${scratch}/${from}/${place}" "${text}")
    endforeach()
endforeach()

# Cases where the text alone does not tell: the path resolves beside the including file
# first, angle brackets never do, a missing file is judged by every place it could be.
set(cases
    "a commented-out include|engine/Commented.cpp|// #include \"processor/Target.h\"|."
    "an include in a block comment|engine/Block.cpp| * #include \"editor/Target.h\"|."
    "a quoted path found beside the file|engine/voice/Beside.cpp|#include \"processor/Target.h\"|."
    "angle brackets skip the file's own folder|engine/voice/AngleBeside.cpp|#include <processor/Target.h>|U"
    "one ../ too few stays inside engine/|engine/voice/ShortDotDot.cpp|#include \"../processor/Target.h\"|."
    "a missing upward file|engine/voice/Missing.cpp|#include \"processor/Missing.h\"|U"
    "a missing file reached through ../|panels/MissingDotDot.cpp|#include \"../editor/Missing.h\"|U"
    "a framework header|editor/Framework.cpp|#include <juce_core/juce_core.h>|."
    "a header of its own folder|widgetkit/Own.cpp|#include \"widgetkit/Target.h\"|.")
file(WRITE "${scratch}/engine/voice/processor/Target.h" "#pragma once\n")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 case_name)
    list(GET parts 1 place)
    list(GET parts 2 include_line)
    list(GET parts 3 mark)
    file(WRITE "${scratch}/${place}" "// ${case_name}\n${include_line}\n")
    list(APPEND names "${scratch}/${place}:2=${case_name}")
    if(mark STREQUAL "U")
        list(APPEND expected "${scratch}/${place}:2")
    endif()
endforeach()

brennix_find_upward_includes("${scratch}" findings)

set(reported "")
foreach(finding IN LISTS findings)
    if(NOT finding MATCHES "^(.*:[0-9]+): ")
        message(SEND_ERROR "a finding without file and line: ${finding}")
        continue()
    endif()
    list(APPEND reported "${CMAKE_MATCH_1}")
endforeach()

function(case_name where out_var)
    foreach(entry IN LISTS names)
        if(entry MATCHES "^(.*:[0-9]+)=(.*)$" AND CMAKE_MATCH_1 STREQUAL where)
            set(${out_var} "${CMAKE_MATCH_2}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out_var} "(no case)" PARENT_SCOPE)
endfunction()

set(failures 0)
foreach(where IN LISTS expected)
    if(NOT where IN_LIST reported)
        case_name("${where}" name)
        message(SEND_ERROR "upward include not reported: ${name} (${where})")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
foreach(where IN LISTS reported)
    if(NOT where IN_LIST expected)
        case_name("${where}" name)
        message(SEND_ERROR "allowed include reported: ${name} (${where})")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()

list(LENGTH expected upward_count)
list(LENGTH names case_count)
if(failures GREATER 0)
    message(FATAL_ERROR "${failures} of ${case_count} include lines judged wrongly")
endif()
message(STATUS "${case_count} include lines judged, ${upward_count} of them upward")
