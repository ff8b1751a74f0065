# The layer check: the system's folders depend downwards only,
#
#     engine <- processor <- uicore <- panels <- editor <- plugin, standalone
#
# and widgetkit/, the control library, knows neither the processor nor the engine nor
# the editor's own layers (uicore, panels, editor). A file that includes from a folder it
# must not know is reported as "<file>:<line>: ...".
#
# Every file under each folder is read, however deep. An include counts in every
# spelling the preprocessor accepts: quotes or angle brackets, spaces or tabs around
# "#" and "include", "include_next", "./" and any number of "../". The included path is
# resolved the way the compiler finds it: a quoted include first against the including
# file's own folder, then against the tree's root (the one include directory the
# system's code shares); a path that starts with "./" or "../" against the including
# file's folder. When the file exists, the compiler's choice decides the layer; when it
# does not (a file being written, a scratch tree), every place it could resolve to is
# checked.
#
# Used two ways, with the same code:
#   include(BrennixLayers) then brennix_find_upward_includes(<root> <out-var>)
#   cmake -DBRENNIX_LAYER_ROOT=<root> -P cmake/BrennixLayers.cmake   (exit status 1 and
#     one line per upward include when there is one)

# Run with -P, the script sets no policies of its own otherwise (IN_LIST, cmake_path).
if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.22)
endif()

# For each folder, the folders it must not include from.
set(BRENNIX_LAYER_FOLDERS engine processor widgetkit uicore panels editor plugin standalone)
set(BRENNIX_LAYERS_ABOVE_engine processor widgetkit uicore panels editor plugin standalone)
set(BRENNIX_LAYERS_ABOVE_processor widgetkit uicore panels editor plugin standalone)
set(BRENNIX_LAYERS_ABOVE_widgetkit engine processor uicore panels editor plugin standalone)
set(BRENNIX_LAYERS_ABOVE_uicore panels editor plugin standalone)
set(BRENNIX_LAYERS_ABOVE_panels editor plugin standalone)
set(BRENNIX_LAYERS_ABOVE_editor plugin standalone)
set(BRENNIX_LAYERS_ABOVE_plugin "")
set(BRENNIX_LAYERS_ABOVE_standalone "")

set(BRENNIX_LAYER_SOURCE_EXTENSIONS h hh hpp hxx inl ipp tpp c cc cpp cxx mm)

# The folder of <root> that <path> (absolute, normalised) lies in, or "" outside them.
function(brennix_layer_of root path out_var)
    file(RELATIVE_PATH relative "${root}" "${path}")
    set(layer "")
    if(NOT relative MATCHES "^\\.\\./" AND relative MATCHES "^([^/]+)/")
        if(CMAKE_MATCH_1 IN_LIST BRENNIX_LAYER_FOLDERS)
            set(layer "${CMAKE_MATCH_1}")
        endif()
    endif()
    set(${out_var} "${layer}" PARENT_SCOPE)
endfunction()

# The places an include of <spelled> from a file in <folder> can resolve to, as the
# compiler tries them: the first one that exists is the one taken.
function(brennix_include_candidates root folder delimiter spelled out_var)
    set(candidates "")
    if(delimiter STREQUAL "\"" OR spelled MATCHES "^\\.\\.?/")
        cmake_path(APPEND folder "${spelled}" OUTPUT_VARIABLE beside)
        cmake_path(NORMAL_PATH beside)
        list(APPEND candidates "${beside}")
    endif()
    if(NOT spelled MATCHES "^\\.\\.?/")
        cmake_path(APPEND root "${spelled}" OUTPUT_VARIABLE under_root)
        cmake_path(NORMAL_PATH under_root)
        list(APPEND candidates "${under_root}")
    endif()
    foreach(candidate IN LISTS candidates)
        if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
            set(${out_var} "${candidate}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    set(${out_var} "${candidates}" PARENT_SCOPE)
endfunction()

# Sets <out_var> to one entry per upward include under <root>:
# "<file>:<line>: <folder>/ includes <spelled> from <layer>/, a layer above it".
function(brennix_find_upward_includes root out_var)
    cmake_path(NORMAL_PATH root)
    string(REGEX REPLACE "/$" "" root "${root}")
    set(findings "")
    foreach(folder IN LISTS BRENNIX_LAYER_FOLDERS)
        if(NOT IS_DIRECTORY "${root}/${folder}")
            continue()
        endif()
        set(patterns "")
        foreach(extension IN LISTS BRENNIX_LAYER_SOURCE_EXTENSIONS)
            list(APPEND patterns "${root}/${folder}/*.${extension}")
        endforeach()
        file(GLOB_RECURSE files LIST_DIRECTORIES false ${patterns})
        list(SORT files)
        foreach(file IN LISTS files)
            file(READ "${file}" text)
            if(NOT text MATCHES "#[ \t]*include")
                continue()
            endif()
            # One list element per line: the characters a list treats specially
            # (";", brackets, a backslash before the separator) are replaced first.
            # The only backslashes an include path holds are Windows separators.
            string(REPLACE "\\" "/" text "${text}")
            string(REPLACE ";" "," text "${text}")
            string(REPLACE "[" "(" text "${text}")
            string(REPLACE "]" ")" text "${text}")
            string(REPLACE "\r" "" text "${text}")
            string(REPLACE "\n" ";" lines "${text}")
            get_filename_component(file_folder "${file}" DIRECTORY)
            set(number 0)
            foreach(line IN LISTS lines)
                math(EXPR number "${number} + 1")
                if(NOT line MATCHES "^[ \t]*#[ \t]*include(_next)?[ \t]*([\"<])([^\">]*)[\">]")
                    continue()
                endif()
                set(delimiter "${CMAKE_MATCH_2}")
                string(STRIP "${CMAKE_MATCH_3}" spelled)
                brennix_include_candidates("${root}" "${file_folder}" "${delimiter}" "${spelled}" targets)
                foreach(target IN LISTS targets)
                    brennix_layer_of("${root}" "${target}" layer)
                    if(layer AND layer IN_LIST BRENNIX_LAYERS_ABOVE_${folder})
                        if(delimiter STREQUAL "<")
                            set(shown "<${spelled}>")
                        else()
                            set(shown "\"${spelled}\"")
                        endif()
                        list(APPEND findings
                            "${file}:${number}: ${folder}/ includes ${shown} from ${layer}/, a layer above it")
                        break()
                    endif()
                endforeach()
            endforeach()
        endforeach()
    endforeach()
    set(${out_var} "${findings}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    if(NOT BRENNIX_LAYER_ROOT)
        message(FATAL_ERROR "usage: cmake -DBRENNIX_LAYER_ROOT=<source tree> -P ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    brennix_find_upward_includes("${BRENNIX_LAYER_ROOT}" findings)
    if(findings)
        list(JOIN findings "\n" report)
        message("${report}")
        message(FATAL_ERROR "Includes from a layer above")
    endif()
endif()
