// The iCalendar checker of the tests: parses a file with libical, the
// library calendar programs build on, and prints one line per event
// (its start date, summary and categories, separated by 1Fh) and then
// "errors N": the error properties libical put into the parsed calendar.
// Exit status 0 when the file parsed as one VCALENDAR.
#include <libical/ical.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The errors libical found in `c` and its components, each printed.
int Errors(icalcomponent* c) {
  int n = 0;
  for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); p;
       p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY)) {
    std::cout << "error " << icalproperty_get_xlicerror(p) << "\n";
    ++n;
  }
  for (icalcomponent* s = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); s;
       s = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
    n += Errors(s);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  icalcomponent* cal = icalparser_parse_string(text.str().c_str());
  if (!cal || icalcomponent_isa(cal) != ICAL_VCALENDAR_COMPONENT) return 1;
  for (icalcomponent* e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
    icaltimetype start = icalcomponent_get_dtstart(e);
    std::string categories;
    for (icalproperty* p = icalcomponent_get_first_property(e, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(e, ICAL_CATEGORIES_PROPERTY))
      categories += icalproperty_get_categories(p);
    const char* summary = icalcomponent_get_summary(e);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", start.year, start.month, start.day);
    std::cout << date << "\x1f" << (summary ? summary : "") << "\x1f" << categories << "\n";
  }
  const int errors = Errors(cal);
  std::cout << "errors " << errors << "\n";
  icalcomponent_free(cal);
  return 0;
}
