# shellcheck shell=bash
# Sourced by the scripts of the test command: scaled SECONDS prints SECONDS times the tests'
# time factor, rounded up to a whole second. The factor is KARVELON_TEST_TIME_FACTOR (a number
# from 0.1 to 1000), else the build's own that CTest passes in
# KARVELON_TEST_TIME_FACTOR_DEFAULT (4 for builds with sanitizers), else 1; the test
# programs read the same variables (tests/support/test_time.h).
karvelon_time_factor=${KARVELON_TEST_TIME_FACTOR:-${KARVELON_TEST_TIME_FACTOR_DEFAULT:-1}}
if ! [[ $karvelon_time_factor =~ ^[0-9]+(\.[0-9]*)?$ ]] ||
  ! awk -v f="$karvelon_time_factor" 'BEGIN { exit !(f >= 0.1 && f <= 1000) }'; then
  echo "KARVELON_TEST_TIME_FACTOR is not a number from 0.1 to 1000: $karvelon_time_factor" >&2
  exit 2
fi

scaled() {  # scaled SECONDS
  awk -v s="$1" -v f="$karvelon_time_factor" \
    'BEGIN { v = s * f; w = int(v); if (w < v) w++; if (w < 1) w = 1; print w }'
}
