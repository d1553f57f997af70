# The labels of the discovered tests, read by ctest after the lists of tests that discovery
# wrote (unit_tests_TESTS, e2e_tests_TESTS): "unit" for the unit tests, "e2e" for the runs of
# the binary, and "slow" beside "e2e" for those that take seconds, which the quick test preset
# leaves out. A new end-to-end test that takes seconds adds its suite or name here.
set(slow_e2e_tests
  "^RangeTest\\.MemoryRunningOut"
  "^RangeUnderLimitsTest\\."
  "^RangeResourcesTest\\."
  "^ReplacedFileTest\\."
  "^ResourcesTest\\.UnderAnAddressSpaceLimit")
foreach(test IN LISTS unit_tests_TESTS)
  set_tests_properties("${test}" PROPERTIES LABELS unit)
endforeach()
foreach(test IN LISTS e2e_tests_TESTS)
  set(labels e2e)
  foreach(pattern IN LISTS slow_e2e_tests)
    if(test MATCHES "${pattern}")
      set(labels "e2e;slow")
    endif()
  endforeach()
  set_tests_properties("${test}" PROPERTIES LABELS "${labels}")
endforeach()
