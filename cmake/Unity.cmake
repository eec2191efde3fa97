# Batches of files compiled as one (VR_UNITY). A file's own helpers and
# string ids carry a name of their own (its form's registration `reg<File>`,
# its strings `Str<File>...`), so that no two files of a library define the
# same name; a file that includes a header clashing with another's compiles
# alone (the entry fields' popup anchors and the menus' popup alignments
# share their value names, so the three entry-field files that use a popup
# menu, and a test that includes the menus, stay out of their batches; the
# folder sweep's shared helpers carry the names of another sweep's).
# The desktop layer keeps a file an object too: a thread test program links
# only the objects it uses, and one batch would bring the window, media and
# message-bus modules of its neighbours with the file it needs.
set(VR_UNITY_OFF platform_desktop)
set(VR_UNITY_ALONE
  cameras/camerasetng_window.cpp
  cameras/VISCA_cameracontrol.cpp
  controls/ec/eccal.cpp
  controls/ec/ecef.cpp
  controls/ec/ecregister.cpp
  controls/sc/ScLabel.cpp
  engine/battstat.cpp
  engine/delsetng.cpp
  engine/status.cpp
  platform/dataaware/dbgrids.cpp
  utilities/Utconst.cpp
  tests/cameras/camerasetng_window_test.cpp
  tests/cameras/VISCA_cameracontrol_test.cpp
  tests/console/DelegateUnitTest_test.cpp
  tests/console/mainlists_test.cpp
  tests/controls/ec/ecbase_test.cpp
  tests/controls/ec/ecbcalc_test.cpp
  platform/visual/forms.cpp
  platform/visual/typinfo_controls.cpp
  platform/visual/typinfo_graphics.cpp
  tests/platform/headerctrl_test.cpp
  tests/platform/listbox_test.cpp
  tests/controls/sc/Scgrafx_test.cpp
  tests/engine/confvote_engine_test.cpp
  tests/engine/cuframe_test.cpp
  tests/database/EditDatabase_test.cpp
  tests/database/FolderSweep_test.cpp
  tests/controls/ec/eccal_test.cpp)

# The source folders this configuration added, all of them: a file of a
# folder left out (the tests' in a build without them) has no properties to
# set.
function(vr_build_dirs out)
  set(dirs "")
  set(pending ${PROJECT_SOURCE_DIR})
  while(pending)
    list(POP_FRONT pending dir)
    list(APPEND dirs ${dir})
    get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subs})
  endwhile()
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

function(vr_unity_exceptions)
  if(NOT VR_UNITY)
    return()
  endif()
  vr_build_dirs(built)
  foreach(target IN LISTS VR_UNITY_OFF)
    if(TARGET ${target})
      set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
    endif()
  endforeach()
  foreach(file IN LISTS VR_UNITY_ALONE)
    get_filename_component(dir ${PROJECT_SOURCE_DIR}/${file} DIRECTORY)
    if(NOT dir IN_LIST built)
      continue()
    endif()
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/${file} DIRECTORY ${dir} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# Files whose code is almost all template instances made once at start-up (a
# library's published properties: a getter, a setter, a reader and a writer
# for each) compile alone and unoptimised in the sanitizer builds: at -O1
# under the sanitizers the controls' table alone took three minutes of a
# core, half as long again as unoptimised, and its code runs once a start.
# Without the precompiled header, which was made at -O1.
set(VR_UNOPTIMISED_UNITS controls/sc/ScRegister.cpp)

function(vr_unoptimised_units)
  if(NOT VR_SANITIZE AND NOT VR_TSAN)
    return()
  endif()
  vr_build_dirs(built)
  foreach(file IN LISTS VR_UNOPTIMISED_UNITS)
    get_filename_component(dir ${PROJECT_SOURCE_DIR}/${file} DIRECTORY)
    if(NOT dir IN_LIST built)
      continue()
    endif()
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/${file} DIRECTORY ${dir} APPEND PROPERTY COMPILE_OPTIONS -O0)
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/${file} DIRECTORY ${dir} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/${file} DIRECTORY ${dir} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
