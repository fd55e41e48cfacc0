// The run control: start-up from "INFILE.DAT", the comment section, the
// per-structure set-up, and the program-control card loop with the restart
// state machine.
#include "model/run_control.h"

#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <ctime>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "listing.h"
#include "model/card_reader.h"
#include "model/geometry.h"
#include "model/ngf_file.h"
#include "model/segment_lookup.h"
#include "model/stage_trace.h"
#include "solver/partitioned.h"
#include "units.h"
#include "utilities.h"

run_state run;

namespace {

constexpr int deck_unit = 2;
constexpr int listing_unit = 3;
constexpr int plot_unit = 8;
constexpr int infile_unit = 29;
constexpr std::size_t file_name_length = 80;  // file names of "INFILE.DAT"
// Columns of an "INFILE.DAT" line that are read: room for a quoted name with
// doubled marks after leading blanks; the rest of a longer line is dropped.
constexpr std::size_t infile_columns = 4096;
constexpr float speed_of_light = 299.8f;      // default frequency, MHz (single precision)
constexpr double tiny_voltage = 1e-20;        // a source voltage below this becomes 1 V

// Revision, date (yyyymmdd) and time (hhmmss.sss) shown in the banner.
const char revision_text[] = "1.0        ";
std::string run_date;
std::string run_time_of_day;

// One value of a free-form record: leading blanks skipped, a quoted value up
// to its closing mark (a doubled mark is one), otherwise up to the first
// blank, tab, comma or slash; cut to 80 characters, trailing blanks dropped.
std::string free_form_name(const std::string& line) {
  std::size_t k = line.find_first_not_of(' ');
  std::string value;
  if (k != std::string::npos) {
    char mark = line[k];
    if (mark == '\'' || mark == '"') {
      for (++k; k < line.size(); ++k) {
        if (line[k] == mark) {
          if (k + 1 < line.size() && line[k + 1] == mark) {
            value.push_back(mark);
            ++k;
          } else {
            break;
          }
        } else {
          value.push_back(line[k]);
        }
      }
    } else {
      std::size_t end = line.find_first_of(" \t,/", k);
      value = line.substr(k, end == std::string::npos ? std::string::npos : end - k);
    }
  }
  if (value.size() > file_name_length) value.resize(file_name_length);
  std::size_t last = value.find_last_not_of(' ');
  value.resize(last == std::string::npos ? 0 : last + 1);
  return value;
}

// Reads the system clock into the banner's date and time texts.
void read_date_and_time() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  char date[16], tod[32];
  std::strftime(date, sizeof date, "%Y%m%d", &local);
  std::snprintf(tod, sizeof tod, "%02d%02d%02d.%03d", local.tm_hour, local.tm_min,
                local.tm_sec, static_cast<int>(now.tv_nsec / 1000000));
  run_date = date;
  run_time_of_day = tod;
}

// Files of fixed name that the engine itself reads or writes in the current
// directory: a listing on one of them would overwrite it.
const char* const engine_files[] = {"INFILE.DAT", "GRIDEX.ZOR", "NGF2D.ZOR", "fort.11", "fort.12",
                                    "fort.13",    "fort.14",    "fort.15",   "fort.16"};

// The identity of a file: its device and inode (through symbolic links).
struct file_id {
  dev_t dev;
  ino_t ino;
  bool operator==(const file_id&) const = default;
};

// The identity of the file a name leads to; none when there is no such file.
std::optional<file_id> identity(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return file_id{st.st_dev, st.st_ino};
}

// Whether a listing that does not exist yet would be made as the file `name`
// of the current directory: its last component is that name and its folder
// is the current directory.
bool made_as(const std::string& listing, const char* name) {
  const std::size_t slash = listing.rfind('/');
  if (listing.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, name) != 0)
    return false;
  if (slash == std::string::npos) return true;
  return identity(slash == 0 ? std::string("/") : listing.substr(0, slash)) == identity(".");
}

// The console line refusing a listing that is the deck or a file of the
// engine (one file under any name: a hard link, a symbolic link, "./name");
// empty when the listing is none of them. Checked before the listing is
// opened, since its open cuts it.
std::string listing_clash(const std::string& listing, const std::string& deck, bool deck_open) {
  const std::optional<file_id> own = identity(listing);
  if (own && deck_open && own == identity(deck))
    return " ERROR the listing " + listing + " is the input file " + deck;
  for (const char* name : engine_files) {
    const std::optional<file_id> file = identity(name);
    if (file ? own == file : made_as(listing, name))
      return " ERROR the listing " + listing + " is the engine's own file " + name;
  }
  return {};
}

// Magnitude of a complex value without overflow.
double magnitude(double re, double im) {
  double a = std::fabs(re), b = std::fabs(im);
  double big = a > b ? a : b, small = a > b ? b : a;
  if (big == 0.0) return 0.0;
  double q = small / big;
  return big * std::sqrt(1.0 + q * q);
}

// Lowers the restart point to at most r.
void lower_restart(int r) {
  if (run.restart_point > r) run.restart_point = r;
}

// Writes the "not allowed with a loaded structure" message and stops.
[[noreturn]] void not_allowed_with_ngf() {
  wlist(listing_unit, "(/,' ERROR - ',A2,' CARD IS NOT ALLOWED WITH N.G.F.')", {run.code});
  error_stop();
}

// Frequencies (MHz) the engine computes with: far beyond any antenna at
// either end, and within them the wavelength and the scaled geometry stay
// finite.
constexpr double lowest_frequency = 1e-300;
constexpr double highest_frequency = 1e300;

bool frequency_in_range(double f) { return f >= lowest_frequency && f <= highest_frequency; }

// The frequency of step k of the FR card's loop in closed form.
double frequency_at(int k) {
  if (run.freq_step_type == 1) return run.f1 * std::pow(run.freq_step, k - 1);
  return run.f1 + (k - 1) * run.freq_step;
}

// Checks every frequency of the FR card's loop before anything is computed;
// one out of range is a data-card error naming the first such step.
void check_frequencies() {
  const int n = run.freq_count > 1 ? run.freq_count : 1;
  int bad = 0;
  if (!frequency_in_range(run.f1)) {
    bad = 1;
  } else if (n > 1 && run.freq_step_type == 1 && !(run.freq_step > 0.0)) {
    bad = 2;  // a product that reaches zero or changes sign at once
  } else if (!frequency_in_range(frequency_at(n))) {
    // The frequencies are monotone in the step: bisect for the first one
    // out of range, step lo being in range and step hi not.
    int lo = 1, hi = n;
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      (frequency_in_range(frequency_at(mid)) ? lo : hi) = mid;
    }
    bad = hi;
  }
  if (bad == 0) return;
  wlist(listing_unit, "(/,/,' ***** DATA CARD ERROR - FREQUENCY OUT OF RANGE AT STEP',I11)",
        {bad});
  error_stop();
}

void card_fr() {
  if (matpar.ngf_case != 0) not_allowed_with_ngf();
  run.freq_count = run.i2 == 0 ? 1 : run.i2;
  run.freq_step_type = run.i1;
  run.freq_step = run.f2;
  check_frequencies();
  save.frequency_mhz = run.f1;
  if (run.impedance_mode == 1) run.impedance_norm = 0.0;
  run.prev_kind = kind_geometry;
  run.restart_point = 1;
}

void card_ld() {
  const bool continues = run.prev_kind == kind_ld;
  run.prev_kind = kind_ld;
  lower_restart(2);
  if (!continues) {
    zload.load_count = 0;
    if (run.i1 == -1) return;
  }
  int n = zload.load_count + 1;
  if (n > slot_limit) {
    wlist(listing_unit, "(/,/,/,10X,'NUMBER OF LOADING CARDS EXCEEDS STORAGE ALLOTTED')");
    error_stop();
  }
  zload.load_count = n;
  int last = run.i4 == 0 ? run.i3 : run.i4;
  if (last < run.i3) {
    wlist(listing_unit,
          "(/,/,/,10X,'DATA FAULT ON LOADING CARD NO.=',I5,5X,'ITAG STEP1=',I5,"
          "'  IS GREATER THAN ITAG STEP2=',I5)",
          {n, run.i3, last});
    error_stop();
  }
  run.ld_type[n] = run.i1;
  run.ld_tag[n] = run.i2;
  run.ld_first[n] = run.i3;
  run.ld_last[n] = last;
  run.ld_resistance[n] = run.f1;
  run.ld_inductance[n] = run.f2;
  run.ld_capacitance[n] = run.f3;
}

// Writes a ground-card error and stops.
[[noreturn]] void ground_card_error(const char* what) {
  wlist(listing_unit, "(/,10X,'GROUND DATA CARD ERROR, ',A)", {what});
  error_stop();
}

void card_gn() {
  if (matpar.ngf_case != 0) not_allowed_with_ngf();
  run.prev_kind = kind_gn;
  lower_restart(2);
  if (run.i1 == -1) {
    gnd.ground_terms = 1;
    gnd.radial_count = 0;
    gnd.ground_type = 0;
    return;
  }
  gnd.ground_type = run.i1;
  gnd.radial_count = run.i2;
  gnd.ground_terms = 2;
  save.ground_eps = run.f1;
  save.ground_sigma = run.f2;
  if (run.i2 != 0) {
    if (gnd.ground_type == 2) {
      wlist(listing_unit,
            "(' RADIAL WIRE G. S. APPROXIMATION MAY NOT BE USED WITH SOMMERFELD GROUND "
            "OPTION')");
      error_stop();
    }
    // A screen of a negative number of wires, or of wires without
    // thickness, is no structure: its impedance would not be finite.
    if (run.i2 < 0) ground_card_error("NEGATIVE NUMBER OF RADIAL WIRES");
    if (!(run.f4 > 0.0)) ground_card_error("RADIAL WIRE RADIUS NOT POSITIVE");
    save.screen_length_m = run.f3;
    save.screen_wire_radius_m = run.f4;
  } else {
    fpat.ground2_eps = run.f3;
    fpat.ground2_sigma = run.f4;
    fpat.cliff_dist_m = run.f5;
    fpat.cliff_height_m = run.f6;
  }
}

// Adds one voltage source to a source list; stops when the list is full.
void add_source(int& count, arr1<int, max_sources>& segs, arr1<cplx, max_sources>& volts) {
  int n = count + 1;
  if (n > max_sources) {
    wlist(listing_unit,
          "(/,/,/,10X,'NUMBER OF EXCITATION CARDS EXCEEDS STORAGE ALLO','TTED')");
    error_stop();
  }
  count = n;
  segs[n] = isegno(run.i2, run.i3);
  volts[n] = magnitude(run.f1, run.f2) < tiny_voltage ? cplx(1.0, 0.0) : cplx(run.f1, run.f2);
}

void card_ex() {
  if (run.prev_kind != kind_ex) {
    vsorc.applied_src_count = 0;
    vsorc.slope_src_count = 0;
    run.impedance_mode = 0;
  }
  run.prev_kind = kind_ex;
  lower_restart(3);
  netcx.asymmetry_check = run.i4 / 10;
  const int type = run.i1;
  if (type == 0 || type == 5 || type < 0) {
    fpat.excitation_type = type;
    netcx.network_ready = 0;
    if (type == 0)
      add_source(vsorc.applied_src_count, vsorc.applied_src_seg, vsorc.applied_src_voltage);
    else
      add_source(vsorc.slope_src_count, vsorc.slope_src_seg, vsorc.slope_src_voltage);
    run.impedance_mode = run.i4 - 10 * (run.i4 / 10);
    run.impedance_norm = run.f3;
    if (run.impedance_mode == 1 && run.f3 > 0.0) run.impedance_mode = 2;
    return;
  }
  if (fpat.excitation_type == 0 || fpat.excitation_type == 5) netcx.network_ready = 0;
  fpat.excitation_type = type;
  run.theta_count = run.i2;
  run.phi_count = run.i3;
  run.theta = run.theta_start = run.f1;
  run.phi = run.phi_start = run.f2;
  run.eta = run.f3;
  run.theta_step = run.f4;
  run.phi_step = run.f5;
  fpat.excitation_extra = run.f6;
  vsorc.applied_src_count = 0;
  vsorc.slope_src_count = 0;
}

void card_nt_tl() {
  if (run.prev_kind != kind_nt) {
    netcx.network_count = 0;
    netcx.network_ready = 0;
  }
  const bool continues = run.prev_kind == kind_nt;
  run.prev_kind = kind_nt;
  lower_restart(3);
  if (!continues && run.i2 == -1) return;
  int n = netcx.network_count + 1;
  if (n > max_networks) {
    wlist(listing_unit, "(/,/,/,10X,'NUMBER OF NETWORK CARDS EXCEEDS STORAGE ALLOTTE','D')");
    error_stop();
  }
  netcx.network_count = n;
  netcx.net_kind[n] = run.code == "NT" ? 1 : 2;
  netcx.net_seg1[n] = isegno(run.i1, run.i2);
  netcx.net_seg2[n] = isegno(run.i3, run.i4);
  netcx.net_y11_re[n] = run.f1;
  netcx.net_y11_im[n] = run.f2;
  netcx.net_y12_re[n] = run.f3;
  netcx.net_y12_im[n] = run.f4;
  netcx.net_y22_re[n] = run.f5;
  netcx.net_y22_im[n] = run.f6;
  if (run.code == "TL" && run.f1 <= 0.0) {
    netcx.net_kind[n] = 3;
    netcx.net_y11_re[n] = -run.f1;
  }
}

// The PT or PQ selection from the card.
void card_print_selection(print_selection& sel) {
  sel = {run.i1, run.i2, run.i3, run.i4};
  if (run.i3 == 0 && run.i1 != -1) sel.mode = -2;
  if (run.i4 == 0) sel.last = run.i3;
}

// The default pattern request of an XQ card with a nonzero first field.
void default_pattern_request(int option) {
  gnd.far_field_mode = 0;
  fpat.pattern_range = 0.0;
  fpat.gain_directive = 0;
  fpat.average_mode = 0;
  fpat.normalize_mode = 0;
  fpat.axis_mode = 0;
  fpat.theta_count = 91;
  fpat.theta_start = 0.0;
  fpat.theta_step = 1.0;
  fpat.phi_count = 1;
  fpat.phi_step = 0.0;
  fpat.phi_start = 0.0;
  if (option == 2) fpat.phi_start = 90.0;
  if (option == 3) {
    fpat.phi_count = 2;
    fpat.phi_step = 90.0;
  }
}

void card_xq() {
  if (run.i1 == 0) {
    if (run.prev_kind == kind_rp) return;
    if (run.freq_count == 1) {
      if (run.prev_kind > kind_xq_currents) return;
      run.prev_kind = kind_xq_currents;
    } else {
      run.prev_kind = run.prev_kind <= kind_xq_currents ? kind_xq_currents : kind_xq_fields;
    }
  } else {
    default_pattern_request(run.i1);
  }
  compute_from_restart();
}

void card_ne_nh() {
  fpat.near_magnetic = run.code == "NH" ? 1 : 0;
  if (run.prev_kind == kind_ne && run.freq_count != 1)
    wlist(listing_unit,
          "(/,/,/,10X,'WHEN MULTIPLE FREQUENCIES ARE REQUESTED, ONLY ON',"
          "'E NEAR FIELD CARD CAN BE USED -',/,10X,'LAST CARD READ IS USED')");
  fpat.near_mode = run.i1;
  fpat.near_nx = run.i2;
  fpat.near_ny = run.i3;
  fpat.near_nz = run.i4;
  fpat.near_x0 = run.f1;
  fpat.near_y0 = run.f2;
  fpat.near_z0 = run.f3;
  fpat.near_dx = run.f4;
  fpat.near_dy = run.f5;
  fpat.near_dz = run.f6;
  run.prev_kind = kind_ne;
  if (run.freq_count == 1) compute_from_restart();
}

void card_gd() {
  fpat.ground2_eps = run.f1;
  fpat.ground2_sigma = run.f2;
  fpat.cliff_dist_m = run.f3;
  fpat.cliff_height_m = run.f4;
  run.prev_kind = kind_gd;
}

void card_rp() {
  gnd.far_field_mode = run.i1;
  fpat.theta_count = run.i2 == 0 ? 1 : run.i2;
  fpat.phi_count = run.i3 == 0 ? 1 : run.i3;
  const int x = run.i4;
  fpat.average_mode = x - 10 * (x / 10);
  fpat.gain_directive = (x / 10 - 10 * (x / 100)) != 0 ? 1 : 0;
  fpat.normalize_mode = x / 100 - 10 * (x / 1000);
  fpat.axis_mode = x / 1000 != 0 ? 1 : 0;
  if (fpat.theta_count < 2 || fpat.phi_count < 2 || gnd.far_field_mode == 1)
    fpat.average_mode = 0;
  fpat.theta_start = run.f1;
  fpat.phi_start = run.f2;
  fpat.theta_step = run.f3;
  fpat.phi_step = run.f4;
  fpat.pattern_range = run.f5;
  fpat.gain_norm = run.f6;
  run.prev_kind = kind_rp;
  compute_from_restart();
}

void card_wg() {
  run.prev_kind = kind_wg;
  if (matpar.ngf_case != 0) {
    wlist(listing_unit, "(' ERROR - N.G.F. IN USE.  CANNOT WRITE NEW N.G.F.')");
    error_stop();
  }
  run.ngf_reserve = ngf_reserve;
  // From point 3 on the matrix is already factored: the file is written at once.
  if (run.restart_point >= 3) {
    trace_stage("gfout");
    gfout();
    return;
  }
  compute_from_restart();
}

// Adds one coupling port; stops beyond the limit.
void add_coupling_port(int tag, int position) {
  int n = yparm.coupling_port_count + 1;
  if (n > max_coupling_ports) {
    wlist(listing_unit,
          "(/,' NUMBER OF SEGMENTS IN COUPLING CALCULATION (CP) EXCEEDS LIMIT')");
    error_stop();
  }
  yparm.coupling_port_count = n;
  yparm.coupling_tag[n] = tag;
  yparm.coupling_seg[n] = position;
}

void card_cp() {
  if (run.prev_kind != kind_cp) yparm.coupling_port_count = 0;
  yparm.coupling_ports_done = 0;
  run.prev_kind = kind_cp;
  if (run.i2 == 0) return;
  add_coupling_port(run.i1, run.i2);
  if (run.i4 != 0) add_coupling_port(run.i3, run.i4);
}

void card_pl() {
  plot.plot_kind = run.i1;
  plot.plot_form = run.i2;
  plot.plot_component = run.i3;
  plot.plot_column = run.i4;
  // An existing file makes the open fail; the unit then keeps the file it
  // has: the plot file of an earlier PL card, or the unit's default file.
  unit_open(plot_unit, "PLTDAT.ZOR", OpenMode::New);
}

// Writes the run time since start-up.
void write_run_time() {
  double now = 0.0;
  second(now);
  wlist(listing_unit, "(/,' RUN TIME =',F10.3)", {elapsed_seconds(run.start_time, now)});
}

// Reads and acts on program-control cards until NX (returns true) or EN
// (returns false).
bool card_loop() {
  for (;;) {
    readmn(deck_unit, run.code, run.i1, run.i2, run.i3, run.i4, run.f1, run.f2, run.f3,
           run.f4, run.f5, run.f6);
    ++run.card_number;
    wlist(listing_unit,
          "(1X,'***** DATA CARD NO.',I3,3X,A2,1X,I3,3(1X,I5),6(1X,1P,E12.5))",
          {run.card_number, run.code, run.i1, run.i2, run.i3, run.i4, run.f1, run.f2, run.f3,
           run.f4, run.f5, run.f6});
    // The listing so far reaches its file before the card is acted on.
    unit_flush(listing_unit);
    const std::string& c = run.code;
    if (c == "FR") card_fr();
    else if (c == "LD") card_ld();
    else if (c == "GN") card_gn();
    else if (c == "EX") card_ex();
    else if (c == "NT" || c == "TL") card_nt_tl();
    else if (c == "PT") card_print_selection(run.current_print);
    else if (c == "PQ") card_print_selection(run.charge_print);
    else if (c == "XQ") card_xq();
    else if (c == "NE" || c == "NH") card_ne_nh();
    else if (c == "GD") card_gd();
    else if (c == "RP") card_rp();
    else if (c == "KH") {
      run.kh_distance = run.f1;
      run.prev_kind = kind_geometry;
      lower_restart(2);
    } else if (c == "EK") {
      run.extended_kernel = run.i1 == -1 ? 0 : 1;
      run.prev_kind = kind_geometry;
      lower_restart(2);
    } else if (c == "NX") return true;
    else if (c == "WG") card_wg();
    else if (c == "CP") card_cp();
    else if (c == "PL") card_pl();
    else if (c == "EN") {
      write_run_time();
      return false;
    } else {
      wlist(listing_unit, "(/,/,/,10X,'FAULTY DATA CARD LABEL AFTER GEOMETRY SECTION')");
      error_stop();
    }
  }
}

}  // namespace

void start_up() {
  read_date_and_time();
  if (!unit_open(infile_unit, "INFILE.DAT", OpenMode::Existing)) {
    console_line(" ERROR opening file INFILE.DAT");
    error_stop();
  }
  std::string line;
  std::string names[2];
  for (std::string& name : names) {
    if (!unit_read_line(infile_unit, line, infile_columns)) {
      console_line(" ERROR reading file INFILE.DAT");
      error_stop();
    }
    name = free_form_name(line);
  }
  unit_close(infile_unit);
  const bool deck_open = unit_open(deck_unit, names[0], OpenMode::Existing);
  if (!deck_open) console_line(" ERROR opening input file");
  // A listing that would overwrite the deck or a file of the engine is
  // refused untouched, and one that cannot be made ends the run: its unit
  // would otherwise fall back on a default file.
  const std::string clash = listing_clash(names[1], names[0], deck_open);
  if (!clash.empty()) {
    console_line(clash);
    error_stop();
  }
  if (!unit_open(listing_unit, names[1], OpenMode::Replace)) {
    console_line(" ERROR opening output file " + (names[1].empty() ? "(unnamed)" : names[1]));
    error_stop();
  }
  // Without its deck the run cannot go on; the listing is left empty.
  if (!deck_open) error_stop();
  second(run.start_time);
  data.patch_slot_base = slot_limit;
  ggrid.grid_nx[1] = 0;
}

void comment_section() {
  save.comment_count = 0;
  run.wires_saved = 0;
  run.patches_saved = 0;
  for (;;) {
    save.comment_count = save.comment_count < max_comment_cards ? save.comment_count + 1
                                                                : max_comment_cards;
    std::string line;
    if (!unit_read_line(deck_unit, line, 2 + 4 * comment_words)) {
      console_line(" ERROR end of input file in the comment cards");
      error_stop();
    }
    line.resize(2 + 4 * comment_words, ' ');
    for (int g = 1; g <= comment_words; ++g)
      set_comment_word(g, save.comment_count, line.substr(2 + 4 * (g - 1), 4));
    std::string code;
    int length = 0;
    upcase(line.substr(0, 2), code, length, 2);
    if (save.comment_count == 1) {
      wlist(listing_unit, "('1')");
      wlist(listing_unit,
            "(/,/,/,33X,'**********************************************',/,/,36X,"
            "'QUORVEX (KESTOVAN)',/,/,36X,'          Revision ',A11,/,/,36X,"
            "'       Run ID ',A8,' ',A10,/,/,33X,"
            "'**********************************************')",
            {revision_text, run_date, run_time_of_day});
      wlist(listing_unit, "(/,/,/,/,37X,'- - - - COMMENTS - - - -',/,/)");
    }
    std::string texts[comment_words];
    std::vector<LValue> words;
    for (int g = 0; g < comment_words; ++g) {
      texts[g] = line.substr(2 + 4 * static_cast<std::size_t>(g), 4);
      words.emplace_back(texts[g]);
    }
    wlist(listing_unit, "(25X,20A4)", words);
    if (code == "CM") continue;
    if (code == "CE") return;
    wlist(listing_unit, "(/,/,/,10X,'INCORRECT LABEL FOR A COMMENT CARD')");
    error_stop();
  }
}

void structure_setup() {
  for (int i = 1; i <= slot_limit; ++i) zload.load_impedance[i] = 0.0;
  run.card_number = 0;
  matpar.matrix_words = 0;
  datagn();
  run.prev_kind = kind_geometry;
  if (matpar.matrix_words != 0) {
    netcx.equation_count = data.ngf_seg_count + 2 * data.ngf_patch_count;
    netcx.ngf_new_equation_count = (data.seg_count - data.ngf_seg_count) +
                                   2 * (data.patch_count - data.ngf_patch_count) +
                                   segj.ngf_joint_seg_count + 2 * segj.ngf_joint_patch_count;
    fbngf(netcx.equation_count, netcx.ngf_new_equation_count, matrix_words,
          run.partition_b_start, run.partition_c_start, run.partition_d_start,
          run.partition_work_start);
  } else {
    netcx.equation_count = data.seg_count + 2 * data.patch_count;
    netcx.ngf_new_equation_count = 0;
    run.partition_b_start = run.partition_c_start = 1;
    run.partition_d_start = run.partition_work_start = 1;
    matpar.ngf_case = 0;
  }
  netcx.section_equation_count = data.sym_seg_count + 2 * data.sym_patch_count;
  wlist(listing_unit, "(/,/,/,/,/)");
  plot.plot_kind = plot.plot_form = plot.plot_component = plot.plot_column = 0;
  run.freq_count = 1;
  run.freq_index = 1;
  run.kh_distance = 1.0;
  run.extended_kernel = 0;
  fpat.excitation_type = 0;
  zload.load_count = 0;
  netcx.network_count = 0;
  fpat.near_mode = -1;
  run.current_print.mode = -2;
  run.charge_print.mode = -1;
  gnd.far_field_mode = -1;
  gnd.ground_ratio = cplx(1.0, 0.0);
  run.impedance_mode = 0;
  run.ngf_reserve = 0;
  yparm.coupling_port_count = 0;
  yparm.coupling_ports_done = 0;
  run.restart_point = 1;
  if (matpar.ngf_case <= 0) {
    save.frequency_mhz = speed_of_light;
    zload.ngf_load_count = 0;
    gnd.ground_terms = 1;
    gnd.radial_count = 0;
    gnd.ground_type = 0;
  }
}

void run_deck() {
  do {
    comment_section();
    structure_setup();
  } while (card_loop());
}

namespace {

// Ends the run when storage cannot be allocated: a listing line and status 1,
// or a console line while the listing is not open yet (a write to its unit
// would open a file of its own). The line is written without allocating; a
// failure while writing it ends the run at once. An allocation may fail on a
// worker thread of the fill, and on several at once: only the first thread
// through the stop gate writes the line and ends the run, the others wait
// there.
void out_of_memory() {
  stop_gate();
  static bool reported = false;
  if (!reported) {
    reported = true;
    if (unit_is_open(listing_unit))
      unit_write(listing_unit, "\r\n ERROR - NOT ENOUGH MEMORY FOR THIS RUN\r\n");
    else
      console_line(" ERROR - NOT ENOUGH MEMORY FOR THIS RUN");
  }
  error_stop();
}

}  // namespace

void vorax_main() {
  // The arithmetic never traps: floating-point exceptions stay masked, as
  // they are by default.
  // A write beyond a file-size limit fails like any other failed write and is
  // reported, instead of killing the process by its signal.
  std::signal(SIGXFSZ, SIG_IGN);
  std::set_new_handler(out_of_memory);
  start_up();
  run_deck();
  plain_stop();
}
