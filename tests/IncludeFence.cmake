# Include fence, two rules:
# 1. No engine library source may include a Qt Widgets header or a header of a window library.
#    The engine libraries do not link Qt Widgets, so a widget include there either breaks the
#    build late or, through a window header, drags a window into code that tests link without one.
# 2. A main window's own header is included only by that window's own files (and the adapters
#    that give its dialogs their hosts); its dialogs see the window through a narrow host.
#    Tests and benchmarks may include it; they are not scanned.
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

function(is_engine_source path out)
    set(result FALSE)
    foreach(dir IN LISTS engine_dirs)
        string(FIND "${path}" "${dir}/" at)
        if(at EQUAL 0)
            set(result TRUE)
        endif()
    endforeach()
    if(result)
        is_window_path("${path}" is_window)
        if(is_window)
            set(result FALSE)
        endif()
    endif()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# Rule 2: each window header with the files (regular expressions over paths) that may include it.
# VexoForge's main window: its own sources MainUnit, MainChips, MainWiring, MainPatterns,
# MainDialogs, the host adapters, the application and main().
set(forge_main_users "^forge/app/Main[A-Za-z]*\\.cpp$" "^forge/app/ForgeHosts\\.cpp$"
    "^forge/app/ForgeAutoHost\\.cpp$" "^forge/app/ForgeApplication\\.cpp$" "^forge/app/main\\.cpp$")
# The grid-program editor: its own sources (ProgramUnit, ProgramCommands, ProgramBlockCommands,
# ProgramWiring, ProgramLogic) and its automatic-pattern host adapter ProgramAutoHost; the
# designer's main window that opens it (MainUnit, MainCommands), the designer's dialog host that
# hands dialogs its grid, the player window that plays its program, and main().
set(grid_editor_users "^studio/app/Program[A-Za-z]*\\.cpp$" "^studio/app/Main(Unit|Commands)\\.cpp$"
    "^studio/app/DesignDialogHost\\.cpp$" "^studio/app/PlayUnit\\.cpp$" "^studio/app/main\\.cpp$")
set(window_headers forge/app/MainUnit.h studio/app/ProgramUnit.h)
set(window_header_users forge_main_users grid_editor_users)

# Sets `out` to the window header `path` is, when its includer `source` is not one of its files.
function(foreign_window_header path source out)
    set(result FALSE)
    list(FIND window_headers "${path}" index)
    if(NOT index EQUAL -1)
        list(GET window_header_users ${index} users)
        set(result TRUE)
        foreach(pattern IN LISTS ${users})
            if(source MATCHES "${pattern}")
                set(result FALSE)
            endif()
        endforeach()
    endif()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# Sets `out` to the tree path a quoted include names: beside the including source first, then from
# the tree's root.
function(resolve_include source_dir name out)
    if(EXISTS ${ROOT}/${source_dir}/${name})
        get_filename_component(absolute ${ROOT}/${source_dir}/${name} ABSOLUTE)
        file(RELATIVE_PATH resolved ${ROOT} ${absolute})
    else()
        set(resolved "${name}")
    endif()
    set(${out} "${resolved}" PARENT_SCOPE)
endfunction()

# Every product source: the engine folders with their window parts, and the shared editors.
set(scan_dirs platform studio forge view sampler editors)

set(violations 0)
foreach(dir IN LISTS scan_dirs)
    file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
    list(SORT sources)
    foreach(source IN LISTS sources)
        is_engine_source("${source}" is_engine)
        get_filename_component(source_dir "${source}" DIRECTORY)
        file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" name "${line}")
            set(bad "")
            if(NOT is_engine)
                # Window-side sources: only rule 2, on quoted includes.
                if(NOT line MATCHES "<")
                    resolve_include("${source_dir}" "${name}" resolved)
                    foreign_window_header("${resolved}" "${source}" foreign)
                    if(foreign)
                        set(bad "window header outside its window")
                    endif()
                endif()
            elseif(line MATCHES "<")
                if(name MATCHES "^QtWidgets(/|$)")
                    set(bad "Qt Widgets module")
                else()
                    list(FIND widget_headers "${name}" found)
                    if(NOT found EQUAL -1)
                        set(bad "Qt Widgets header")
                    endif()
                endif()
            else()
                resolve_include("${source_dir}" "${name}" resolved)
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
    message(FATAL_ERROR "sources include widget or window headers they must not")
endif()
