# Precompiled headers. Most of a translation unit's text is the standard
# library, the toolkit and, in a test, the test framework: those a target
# links are precompiled once for all targets alike, instead of being parsed
# again in each of their files. Only headers from outside the tree go in, so
# an edit of ours never rebuilds a header; a file still includes what it
# uses, and the build with VR_PCH=OFF shows one that does not.
set(VR_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <cstdio>
  <cstdlib> <cstring> <deque> <filesystem> <fstream> <functional> <map> <memory> <mutex>
  <optional> <set> <sstream> <string> <string_view> <thread> <utility> <vector>)
set(VR_PCH_QT_CORE
  <QCoreApplication> <QObject> <QPointer> <QString> <QStringList> <QTimer> <QVariant>)
set(VR_PCH_QT_WIDGETS
  <QApplication> <QComboBox> <QImage> <QKeyEvent> <QLineEdit> <QMouseEvent> <QPainter>
  <QPushButton> <QScreen> <QScrollBar> <QWidget> <QWindow>)
set(VR_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

# Every library and program of the tree made so far; called once, after all
# folders are added, so that each target's links are known. Each kind of
# header set is compiled once, by a small target of its own, and every target
# of that kind reuses it: a header is valid only for files compiled with the
# flags it was made with (optimisation, sanitizers, -fPIC, the macros its
# headers look at), so a kind is the header set together with the target's
# own options, such as the test programs' -O0. A file whose flags do not fit
# its kind's header gets -Winvalid-pch, which the test configuration makes an
# error, not a silent parse of the headers.
function(vr_precompile_headers)
  if(NOT VR_PCH)
    return()
  endif()
  set(targets)
  vr_pch_targets(${PROJECT_SOURCE_DIR} targets)
  set(kinds)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    # A program of one file gains nothing from a header compiled for it.
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources count)
    if(count LESS 2)
      continue()
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    vr_links_closure("${links}" closure)
    # The toolkit's modules bring -fPIC and their macros, the test framework
    # its own; the anchor links the same to be compiled alike.
    set(kind std)
    set(anchor_links)
    set(headers ${VR_PCH_STD})
    if("Qt6::Core" IN_LIST closure)
      set(kind core)
      set(anchor_links Qt6::Core)
      list(APPEND headers ${VR_PCH_QT_CORE})
    endif()
    if("Qt6::Widgets" IN_LIST closure)
      set(kind widgets)
      set(anchor_links Qt6::Widgets)
      list(APPEND headers ${VR_PCH_QT_WIDGETS})
    endif()
    if("GTest::gtest" IN_LIST closure)
      string(APPEND kind _test)
      list(APPEND anchor_links GTest::gtest GTest::gmock)
      list(APPEND headers ${VR_PCH_TEST})
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT options)
      set(options)
    endif()
    # Targets of one kind whose own options differ get a header each. GCC 12
    # takes a header made at another -O level without a word and may then
    # crash, so the options are part of the kind.
    string(JOIN " " key ${kind} ${options})
    list(FIND kinds "${key}" index)
    if(index EQUAL -1)
      list(LENGTH kinds index)
      list(APPEND kinds "${key}")
      set(anchor vr_pch_${kind})
      set(n 1)
      while(TARGET ${anchor})
        math(EXPR n "${n} + 1")
        set(anchor vr_pch_${kind}_${n})
      endwhile()
      vr_pch_anchor(${anchor} "${headers}" "${anchor_links}" "${options}")
      set(anchor_${index} ${anchor})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${anchor_${index}})
  endforeach()
endfunction()

# A library of one empty file that compiles a kind's header for the targets
# that reuse it.
function(vr_pch_anchor anchor headers links options)
  set(source ${PROJECT_BINARY_DIR}/pch/${anchor}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Compiles the precompiled header only.\n")
  endif()
  add_library(${anchor} OBJECT ${source})
  set_target_properties(${anchor} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  target_link_libraries(${anchor} PRIVATE ${links})
  target_compile_options(${anchor} PRIVATE ${options})
  target_precompile_headers(${anchor} PRIVATE ${headers})
endfunction()

function(vr_pch_targets dir out)
  get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    vr_pch_targets(${sub} below)
    list(APPEND here ${below})
  endforeach()
  set(${out} ${here} PARENT_SCOPE)
endfunction()

# The libraries a target compiles against: its own links, and the public
# links of our libraries among them, followed down.
function(vr_links_closure links out)
  set(seen)
  set(todo ${links})
  while(todo)
    list(POP_FRONT todo item)
    if(item IN_LIST seen OR item MATCHES "^\\$<|^-")
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(imported ${item} IMPORTED)
      if(NOT imported)
        get_target_property(public ${item} INTERFACE_LINK_LIBRARIES)
        if(public)
          list(APPEND todo ${public})
        endif()
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()
