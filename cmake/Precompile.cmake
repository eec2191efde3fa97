# Precompiled headers. Most of a translation unit's text is the standard
# library, the toolkit and, in a test, the test framework: every target
# precompiles those it links, once, instead of parsing them again in each of
# its files. Only headers from outside the tree go in, so an edit of ours
# never rebuilds a header; a file still includes what it uses, and the build
# with VR_PCH=OFF shows one that does not.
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
# folders are added, so that each target's links are known.
function(vr_precompile_headers)
  if(NOT VR_PCH)
    return()
  endif()
  set(targets)
  vr_pch_targets(${PROJECT_SOURCE_DIR} targets)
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
    set(headers ${VR_PCH_STD})
    if("Qt6::Core" IN_LIST closure)
      list(APPEND headers ${VR_PCH_QT_CORE})
    endif()
    if("Qt6::Widgets" IN_LIST closure)
      list(APPEND headers ${VR_PCH_QT_WIDGETS})
    endif()
    if("GTest::gtest" IN_LIST closure)
      list(APPEND headers ${VR_PCH_TEST})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
  endforeach()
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
