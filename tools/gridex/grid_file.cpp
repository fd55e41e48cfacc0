// The layout of the Sommerfeld grid, its values and its file record.
//
// Region 1 covers image distances R from 0 to 0.2 wavelength in steps of
// 0.02 and elevations from 0 to 90 degrees in steps of 10; region 2 R from
// 0.2 to 1 in steps of 0.05 and elevations from 0 to 20 degrees in steps of
// 5 (fine near grazing, where the functions change fastest); region 3 R from
// 0.2 to 1 in steps of 0.1 and elevations from 20 to 90 degrees in steps of
// 10. The engine takes region 1 up to the first distance of region 2 and
// region 3 above the first angle of region 3, and uses the grid only for
// R^2 up to 0.95.
#include "grid_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180.0;
// Single-precision constants of the engine's permittivity, widened.
constexpr double light_speed = static_cast<double>(299.8f);
constexpr double sigma_factor = static_cast<double>(59.96f);

constexpr double region_x0[3] = {0.0, 0.2, 0.2};
constexpr double region_dx[3] = {0.02, 0.05, 0.1};
constexpr double region_y0[3] = {0.0, 0.0, 20.0 * degree};
constexpr double region_dy[3] = {10.0 * degree, 5.0 * degree, 10.0 * degree};

static_assert(std::endian::native == std::endian::little, "the record is little-endian");

}  // namespace

cplx run_permittivity(double epsr, double sigma, double mhz) {
  const double wavelength = light_speed / mhz;
  if (sigma < 0.0) sigma = -sigma / (sigma_factor * wavelength);
  return cplx(epsr, -wavelength * sigma * sigma_factor);
}

cplx& region_value(sommerfeld_grid& g, int r, int i, int j, int f) {
  switch (r) {
    case 0: return g.region1[f][j][i];
    case 1: return g.region2[f][j][i];
    default: return g.region3[f][j][i];
  }
}

double region_distance(const sommerfeld_grid& g, int r, int i) { return g.x0[r] + i * g.dx[r]; }

double region_angle(const sommerfeld_grid& g, int r, int j) { return g.y0[r] + j * g.dy[r]; }

void make_grid(cplx eps, sommerfeld_grid& g, int threads, const integration_options& opt) {
  g = sommerfeld_grid{};
  g.eps = eps;
  struct point {
    int r, i, j;
  };
  std::vector<point> points;
  for (int r = 0; r < 3; ++r) {
    g.nx[r] = region_nx[r];
    g.ny[r] = region_ny[r];
    g.x0[r] = region_x0[r];
    g.dx[r] = region_dx[r];
    g.y0[r] = region_y0[r];
    g.dy[r] = region_dy[r];
    for (int j = 0; j < g.ny[r]; ++j)
      for (int i = 0; i < g.nx[r]; ++i) points.push_back({r, i, j});
  }
  // Points are independent: each worker takes the next one not yet done.
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t n; (n = next.fetch_add(1)) < points.size();) {
      const point p = points[n];
      const ground_functions v =
          sommerfeld_values(eps, region_distance(g, p.r, p.i), region_angle(g, p.r, p.j), opt);
      region_value(g, p.r, p.i, p.j, 0) = v.erv;
      region_value(g, p.r, p.i, p.j, 1) = v.ezv;
      region_value(g, p.r, p.i, p.j, 2) = v.erh;
      region_value(g, p.r, p.i, p.j, 3) = v.eph;
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
}

bool grid_values_finite(const sommerfeld_grid& g) {
  // The record's reals: the region values and the permittivity (complex
  // values are two reals), the steps and the origins.
  constexpr std::size_t reals = (sizeof g - sizeof g.nx - sizeof g.ny) / sizeof(double);
  static_assert(offsetof(sommerfeld_grid, nx) == reals * sizeof(double), "reals come first");
  double v[reals];
  std::memcpy(v, &g, sizeof v);
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

namespace {

// Writes the n bytes of data to fd, a piece at a time where the system
// takes less; false on a failed write.
bool write_all(int fd, const unsigned char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, data, n);
    if (done < 0 && errno == EINTR) continue;
    if (done == 0) errno = EIO;  // no progress and no cause given
    if (done <= 0) return false;
    data += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

// Permission bits for the new file: those of the file it replaces, else
// those of a newly created file (0666 less the umask).
mode_t new_file_mode(const std::string& path) {
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) return old.st_mode & 0777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool write_grid_file(const std::string& path, const sommerfeld_grid& g) {
  // A file that the user may not write is left alone, as writing over it in
  // place would be refused.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) return false;
  std::vector<unsigned char> record(sizeof g + 8);
  const std::uint32_t length = grid_record_bytes;
  std::memcpy(record.data(), &length, 4);
  std::memcpy(record.data() + 4, &g, sizeof g);
  std::memcpy(record.data() + 4 + sizeof g, &length, 4);
  // The record goes to a file of its own beside path and takes the name only
  // when written whole, so a failed write leaves an earlier file as it was
  // and never leaves a part of a record under that name.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, new_file_mode(path)) == 0 && write_all(fd, record.data(), record.size()) &&
            ::fsync(fd) == 0;
  int failure = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = failure;  // the cause, for the caller's message
  }
  return ok;
}
