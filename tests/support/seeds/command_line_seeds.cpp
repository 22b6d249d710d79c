// Seeds of the command-line parser: the command lines the tests use.

#include "tests/support/seeds/Seeds.h"

WEXO_SEEDS(command_line) {
  sink.Add("play", "-play");
  sink.Add("recnum", "-recnum=3 -play");
  sink.Add("quoted_value", "-demofile=\"my demos/a.dmo\" -x");
  sink.Add("quoted_name", "\"-a b\"c");
  sink.Add("equals_in_quotes", "\"-demofile=a b\"");
  sink.Add("second_equals", "-v=1=2");
  sink.Add("blanks", "   -a    -b  ");
  sink.Add("empty_names", "=value \"\" =");
  sink.Add("unbalanced", "-open=\"unbalanced");
  sink.Add("numbers", "-playnum=99999999999 -recnum=-2 -recnum=abc");
}
