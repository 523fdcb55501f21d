# Include fence: no engine library source may include a Qt Widgets header or a header of a window
# library. The engine libraries do not link Qt Widgets, so a widget include there either breaks the
# build late or, through a window header, drags a window into code that tests link without one.
#
#   cmake -DROOT=<source tree> -DWIDGETS_DIR=<Qt's QtWidgets include folder> -P IncludeFence.cmake
#
# Prints one line per offending include and "include fence: N violations"; fails when N > 0.

if(NOT ROOT OR NOT WIDGETS_DIR)
    message(FATAL_ERROR "include fence: ROOT and WIDGETS_DIR are required")
endif()

# Every header Qt Widgets installs, by the names a source can include: <QDialog>, <qdialog.h>.
file(GLOB widget_headers RELATIVE ${WIDGETS_DIR} ${WIDGETS_DIR}/*)
list(LENGTH widget_headers widget_header_count)
if(widget_header_count LESS 50)
    # A wrong folder would make every include look clean.
    message(FATAL_ERROR "include fence: ${WIDGETS_DIR} holds no Qt Widgets headers")
endif()

# Engine sources: these folders, minus their window parts.
set(engine_dirs platform studio/grid studio/vector forge view sampler)
# Window libraries: neither widgets-side folder may be included from an engine source.
set(window_prefixes platform/ui/ editors/ studio/app/ forge/app/ view/app/ sampler/Unit1.)

function(is_window_path path out)
    set(result FALSE)
    foreach(prefix IN LISTS window_prefixes)
        string(FIND "${path}" "${prefix}" at)
        if(at EQUAL 0)
            set(result TRUE)
        endif()
    endforeach()
    if(path MATCHES "^sampler/VexoSampler\\.cpp$")
        set(result TRUE)
    endif()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

set(violations 0)
foreach(dir IN LISTS engine_dirs)
    file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
    list(SORT sources)
    foreach(source IN LISTS sources)
        is_window_path("${source}" is_window)
        if(is_window)
            continue()
        endif()
        get_filename_component(source_dir "${source}" DIRECTORY)
        file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" name "${line}")
            set(bad "")
            if(line MATCHES "<")
                if(name MATCHES "^QtWidgets(/|$)")
                    set(bad "Qt Widgets module")
                else()
                    list(FIND widget_headers "${name}" found)
                    if(NOT found EQUAL -1)
                        set(bad "Qt Widgets header")
                    endif()
                endif()
            else()
                # Quoted includes resolve beside the source first, then from the tree's root.
                if(EXISTS ${ROOT}/${source_dir}/${name})
                    get_filename_component(absolute ${ROOT}/${source_dir}/${name} ABSOLUTE)
                    file(RELATIVE_PATH resolved ${ROOT} ${absolute})
                else()
                    set(resolved "${name}")
                endif()
                is_window_path("${resolved}" is_window_header)
                if(is_window_header)
                    set(bad "window library header")
                endif()
            endif()
            if(bad)
                message("${source}: includes ${name} (${bad})")
                math(EXPR violations "${violations} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()

message("include fence: ${violations} violations")
if(violations GREATER 0)
    message(FATAL_ERROR "engine sources include widget or window headers")
endif()
