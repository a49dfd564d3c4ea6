# `shiftbot --headless --autoplay --runs 23 --seed 2`, twice, each with a fresh data directory:
# the two outputs are byte-identical and every run ends (the level completed or failed, never
# given up on or stuck in a menu). Whether the bot wins a level is the game's balance, not this
# test's business: the program's status says if all were won.
foreach(i 1 2)
  set(dir "${WORK}/autoplay-repeat-${i}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  execute_process(
    COMMAND "${SHIFTBOT}" --headless --autoplay --runs 23 --seed 2 --data-dir "${dir}"
            --now 2026-12-22T09:30:00+01:00
    OUTPUT_VARIABLE out${i} ERROR_VARIABLE err${i} RESULT_VARIABLE status${i})
  file(REMOVE_RECURSE "${dir}")
  if(NOT status${i} EQUAL 0 AND NOT status${i} EQUAL 1)
    message(FATAL_ERROR "run ${i} ended with status ${status${i}}:\n${err${i}}")
  endif()
  if(err${i} MATCHES "autoplay: ")
    message(FATAL_ERROR "run ${i}: ${err${i}}")
  endif()
endforeach()
if(NOT out1 STREQUAL out2)
  file(WRITE "${WORK}/autoplay-repeat-1.txt" "${out1}")
  file(WRITE "${WORK}/autoplay-repeat-2.txt" "${out2}")
  message(FATAL_ERROR "the two runs differ; see ${WORK}/autoplay-repeat-1.txt and -2.txt")
endif()
string(REGEX MATCHALL "[^\n]* autoplay [^\n]*" summaries "${out1}")
list(LENGTH summaries count)
string(REGEX MATCHALL "[^\n]* autoplay [^ ]+ [0-9]+ (complete|fail) [^\n]*" ended "${out1}")
list(LENGTH ended endedCount)
if(NOT count EQUAL 23 OR NOT endedCount EQUAL 23)
  message(FATAL_ERROR "${endedCount} of ${count} runs ended, 23 expected:\n${summaries}")
endif()
string(FIND "${out1}" " log Telemix is OK to Use.\n" ready)
if(ready EQUAL -1)
  message(FATAL_ERROR "the analytics check never completed")
endif()
