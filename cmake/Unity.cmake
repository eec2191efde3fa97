# Batches of files compiled as one (VR_UNITY). A file that defines a helper
# of the same name as another file of its program, or includes a header that
# clashes with another's, compiles alone; a library whose files mostly do so
# (each registers its form as `reg` and names its strings alike) keeps one
# compiler run a file.
# The desktop layer keeps a file an object too: a thread test program links
# only the objects it uses, and one batch would bring the window, media and
# message-bus modules of its neighbours with the file it needs.
set(VR_UNITY_OFF controls_ec database console platform_desktop)
set(VR_UNITY_ALONE
  cameras/camerasetng_window.cpp
  cameras/VISCA_cameracontrol.cpp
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
  tests/database/EditDatabase_test.cpp)

function(vr_unity_exceptions)
  if(NOT VR_UNITY)
    return()
  endif()
  foreach(target IN LISTS VR_UNITY_OFF)
    if(TARGET ${target})
      set_property(TARGET ${target} PROPERTY UNITY_BUILD OFF)
    endif()
  endforeach()
  foreach(file IN LISTS VR_UNITY_ALONE)
    get_filename_component(dir ${PROJECT_SOURCE_DIR}/${file} DIRECTORY)
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/${file} DIRECTORY ${dir} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
