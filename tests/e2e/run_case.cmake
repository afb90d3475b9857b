# Plays one end-to-end case and checks it; run with cmake -P.
#   -DTINYSTAGE=binary -DCASES=folder -DNAME=case -DWORK=folder -DASSETS=folder
#   -DBLESS=ON     write the run's trace (and dumps) as the case's expected output instead
#   -DREFUSED=ON   the script must be refused: exit 2 and standard error equal to NAME.stderr
#
# The run's working folder is WORK/NAME, made fresh, so a script's relative dump and screenshot
# paths land there. After the run NAME.trace must equal the blessed CASES/NAME.trace, and every
# file in CASES/NAME.expected/ must equal the file of that name the run wrote.
cmake_minimum_required(VERSION 3.25)

foreach(var TINYSTAGE CASES NAME WORK ASSETS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_case.cmake needs -D${var}=...")
  endif()
endforeach()

set(script ${CASES}/${NAME}.script)
set(dir ${WORK}/${NAME})
set(trace ${dir}/${NAME}.trace)
file(REMOVE_RECURSE ${dir})
file(MAKE_DIRECTORY ${dir})

# The locale chooses the language the game speaks: the blessed traces are the English ones.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=LC_ALL --unset=LC_MESSAGES --unset=LANG
          ${TINYSTAGE} --headless --script ${script} --trace ${trace} --seed 1 --assets ${ASSETS}
  WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

# Shows how two files differ, with diff when it is there.
function(show_difference expected actual)
  find_program(DIFF diff)
  if(DIFF)
    execute_process(COMMAND ${DIFF} -u ${expected} ${actual} OUTPUT_VARIABLE d)
    message("${d}")
  else()
    file(READ ${expected} e)
    file(READ ${actual} a)
    message("--- expected ${expected}\n${e}\n+++ actual ${actual}\n${a}")
  endif()
endfunction()

if(REFUSED)
  file(WRITE ${dir}/stderr "${err}")
  if(NOT status EQUAL 2)
    message(FATAL_ERROR "${NAME}: expected exit status 2, got '${status}'\n${err}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${CASES}/${NAME}.stderr ${dir}/stderr
                  RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    show_difference(${CASES}/${NAME}.stderr ${dir}/stderr)
    message(FATAL_ERROR "${NAME}: the error message differs")
  endif()
  if(EXISTS ${trace})
    message(FATAL_ERROR "${NAME}: a refused script still wrote a trace")
  endif()
  return()
endif()

if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NAME}: tinystage exited with '${status}'\n${err}")
endif()

if(BLESS)
  file(COPY_FILE ${trace} ${CASES}/${NAME}.trace)
  message("blessed ${CASES}/${NAME}.trace")
  file(GLOB dumps ${dir}/*.json)
  if(dumps)
    # Only overwritten, never cleared: a file placed there by hand is not lost to a bless.
    file(MAKE_DIRECTORY ${CASES}/${NAME}.expected)
    foreach(dump ${dumps})
      get_filename_component(file ${dump} NAME)
      file(COPY_FILE ${dump} ${CASES}/${NAME}.expected/${file})
      message("blessed ${CASES}/${NAME}.expected/${file}")
    endforeach()
  endif()
  message("the run's files (screenshots too) are in ${dir}")
  return()
endif()

set(failed "")
if(NOT EXISTS ${CASES}/${NAME}.trace)
  message(FATAL_ERROR "${NAME}: no expected trace ${CASES}/${NAME}.trace; bless the case first")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${CASES}/${NAME}.trace ${trace} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  show_difference(${CASES}/${NAME}.trace ${trace})
  list(APPEND failed "the trace")
endif()

file(GLOB expected_files ${CASES}/${NAME}.expected/*)
foreach(expected ${expected_files})
  get_filename_component(file ${expected} NAME)
  if(NOT EXISTS ${dir}/${file})
    list(APPEND failed "${file} (not written)")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${expected} ${dir}/${file} RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    show_difference(${expected} ${dir}/${file})
    list(APPEND failed "${file}")
  endif()
endforeach()

if(failed)
  list(JOIN failed ", " what)
  message(FATAL_ERROR "${NAME}: differs from what was blessed: ${what}\n(the run's output is in ${dir})")
endif()
