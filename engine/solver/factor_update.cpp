// Block update C := C - A*B of row-major complex blocks for the blocked LU
// factorisation. The operands are copied into aligned panels (A by groups of
// four rows, B by groups of four columns, B also as (-im, re) so that a
// complex product becomes two real multiply-adds), and a 4 x 4 tile kernel
// accumulates the products of one k-range before subtracting them from C.
// A large update is shared among the worker threads by slabs of whole tiles
// of C (columns, or rows when C is tall), each slab updated by the same path
// and the same k-ranges as the whole block would be.
//
// The tile kernel is written once with 4-wide vector types and compiled twice:
// for the 256-bit instruction set (chosen at run time when the processor has
// it) and for the baseline two-wide one. Both form every entry as
//   acc = 0;  for each k: acc = acc + ar*b;  acc = acc + ai*bt;   c = c - acc
// lane by lane, without fused multiply-adds, so their results are identical.
#include "solver/factor_update.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "solver/workers.h"

namespace {

typedef double v4d __attribute__((vector_size(32)));

constexpr int tile_rows = 4;     // rows of C per tile
constexpr int tile_cols = 4;     // complex columns of C per tile
constexpr int rows_chunk = 128;  // rows of A packed at once (kept in the L2 cache)
constexpr int cols_chunk = 1024; // columns of B packed at once
constexpr int depth_chunk = 256; // k-range accumulated before C is updated

// Products (m*n*k complex multiply-adds) a thread should have at least:
// some 0.15 ms of work, against 10 to 20 us to wake a thread. Measured on
// the updates inside a panel of 3000 rows, a quarter of this minimum
// gained nothing more and four times it lost a fifth of the gain.
constexpr long long update_work_per_thread = 1 << 19;

// Alignment of the pack buffers: the tile kernel's vector loads assume it.
constexpr std::align_val_t pack_alignment{64};

// A 64-byte aligned work buffer that grows on demand and lives for the run.
// It is allocated through operator new, so that storage that cannot be had
// ends the run as every other allocation does (the engine's new handler).
struct PackBuffer {
  double* p = nullptr;
  std::size_t words = 0;
  double* get(std::size_t need) {
    if (need > words) {
      ::operator delete(p, pack_alignment);
      p = nullptr;  // nothing is held should the allocation below fail
      words = 0;
      p = static_cast<double*>(::operator new(need * sizeof(double), pack_alignment));
      words = need;
    }
    return p;
  }
  ~PackBuffer() { ::operator delete(p, pack_alignment); }
};

// Each thread packs into buffers of its own.
thread_local PackBuffer a_panel;
thread_local PackBuffer b_panel;

// Copies rows 0..mc-1, k-range 0..kc-1 of A into groups of four rows: for each
// group and each k, (re, im) of its four rows; rows past mc are zero.
void pack_a(int mc, int kc, const double* a, int lda, double* out) {
  for (int r0 = 0; r0 < mc; r0 += tile_rows) {
    int rows = std::min(tile_rows, mc - r0);
    for (int p = 0; p < kc; ++p) {
      for (int r = 0; r < tile_rows; ++r) {
        if (r < rows) {
          const double* src = a + 2 * (static_cast<long>(r0 + r) * lda + p);
          out[2 * r] = src[0];
          out[2 * r + 1] = src[1];
        } else {
          out[2 * r] = 0.0;
          out[2 * r + 1] = 0.0;
        }
      }
      out += 2 * tile_rows;
    }
  }
}

// Copies k-range 0..kc-1, columns 0..nc-1 of B into groups of four columns:
// for each group and each k, the four values (re, im) and then the four values
// as (-im, re); columns past nc are zero.
void pack_b(int kc, int nc, const double* b, int ldb, double* out) {
  for (int c0 = 0; c0 < nc; c0 += tile_cols) {
    int cols = std::min(tile_cols, nc - c0);
    for (int p = 0; p < kc; ++p) {
      const double* src = b + 2 * (static_cast<long>(p) * ldb + c0);
      for (int c = 0; c < tile_cols; ++c) {
        double re = 0.0, im = 0.0;
        if (c < cols) {
          re = src[2 * c];
          im = src[2 * c + 1];
        }
        out[2 * c] = re;
        out[2 * c + 1] = im;
        out[2 * tile_cols + 2 * c] = -im;
        out[2 * tile_cols + 2 * c + 1] = re;
      }
      out += 4 * tile_cols;
    }
  }
}

// Accumulates one 4 x 4 tile of A*B over kc steps into acc (row-major,
// 8 reals per row).
__attribute__((always_inline)) inline void tile_product(int kc, const double* ap,
                                                        const double* bp, double* acc) {
  ap = static_cast<const double*>(__builtin_assume_aligned(ap, 64));
  bp = static_cast<const double*>(__builtin_assume_aligned(bp, 64));
  v4d c00 = {0, 0, 0, 0}, c01 = c00, c10 = c00, c11 = c00;
  v4d c20 = c00, c21 = c00, c30 = c00, c31 = c00;
  for (int p = 0; p < kc; ++p) {
    v4d b0 = *reinterpret_cast<const v4d*>(bp);
    v4d b1 = *reinterpret_cast<const v4d*>(bp + 4);
    v4d t0 = *reinterpret_cast<const v4d*>(bp + 8);
    v4d t1 = *reinterpret_cast<const v4d*>(bp + 12);
    v4d ar = {ap[0], ap[0], ap[0], ap[0]};
    v4d ai = {ap[1], ap[1], ap[1], ap[1]};
    c00 = c00 + ar * b0;
    c00 = c00 + ai * t0;
    c01 = c01 + ar * b1;
    c01 = c01 + ai * t1;
    ar = v4d{ap[2], ap[2], ap[2], ap[2]};
    ai = v4d{ap[3], ap[3], ap[3], ap[3]};
    c10 = c10 + ar * b0;
    c10 = c10 + ai * t0;
    c11 = c11 + ar * b1;
    c11 = c11 + ai * t1;
    ar = v4d{ap[4], ap[4], ap[4], ap[4]};
    ai = v4d{ap[5], ap[5], ap[5], ap[5]};
    c20 = c20 + ar * b0;
    c20 = c20 + ai * t0;
    c21 = c21 + ar * b1;
    c21 = c21 + ai * t1;
    ar = v4d{ap[6], ap[6], ap[6], ap[6]};
    ai = v4d{ap[7], ap[7], ap[7], ap[7]};
    c30 = c30 + ar * b0;
    c30 = c30 + ai * t0;
    c31 = c31 + ar * b1;
    c31 = c31 + ai * t1;
    ap += 2 * tile_rows;
    bp += 4 * tile_cols;
  }
  std::memcpy(acc + 0, &c00, 32);
  std::memcpy(acc + 4, &c01, 32);
  std::memcpy(acc + 8, &c10, 32);
  std::memcpy(acc + 12, &c11, 32);
  std::memcpy(acc + 16, &c20, 32);
  std::memcpy(acc + 20, &c21, 32);
  std::memcpy(acc + 24, &c30, 32);
  std::memcpy(acc + 28, &c31, 32);
}

// The whole update, blocked for the caches; inlined into each path.
__attribute__((always_inline)) inline void update_body(int m, int n, int k, const double* a,
                                                       int lda, const double* b, int ldb,
                                                       double* c, int ldc) {
  alignas(64) double acc[2 * tile_rows * tile_cols];
  for (int pc = 0; pc < k; pc += depth_chunk) {
    int kc = std::min(depth_chunk, k - pc);
    for (int jc = 0; jc < n; jc += cols_chunk) {
      int nc = std::min(cols_chunk, n - jc);
      int ngroups = (nc + tile_cols - 1) / tile_cols;
      double* bp = b_panel.get(static_cast<std::size_t>(ngroups) * kc * 4 * tile_cols);
      pack_b(kc, nc, b + 2 * (static_cast<long>(pc) * ldb + jc), ldb, bp);
      for (int ic = 0; ic < m; ic += rows_chunk) {
        int mc = std::min(rows_chunk, m - ic);
        int rgroups = (mc + tile_rows - 1) / tile_rows;
        double* ap = a_panel.get(static_cast<std::size_t>(rgroups) * kc * 2 * tile_rows);
        pack_a(mc, kc, a + 2 * (static_cast<long>(ic) * lda + pc), lda, ap);
        for (int jr = 0; jr < nc; jr += tile_cols) {
          int cols = std::min(tile_cols, nc - jr);
          const double* bg = bp + static_cast<long>(jr / tile_cols) * kc * 4 * tile_cols;
          for (int ir = 0; ir < mc; ir += tile_rows) {
            int rows = std::min(tile_rows, mc - ir);
            const double* ag = ap + static_cast<long>(ir / tile_rows) * kc * 2 * tile_rows;
            // Fetch the tile of C while its products are formed.
            for (int r = 0; r < rows; ++r) {
              const double* cr = c + 2 * (static_cast<long>(ic + ir + r) * ldc + jc + jr);
              __builtin_prefetch(cr, 1);
              __builtin_prefetch(cr + 2 * tile_cols - 1, 1);
            }
            tile_product(kc, ag, bg, acc);
            for (int r = 0; r < rows; ++r) {
              double* cr = c + 2 * (static_cast<long>(ic + ir + r) * ldc + jc + jr);
              const double* ar = acc + 2 * tile_cols * r;
              for (int x = 0; x < 2 * cols; ++x) cr[x] = cr[x] - ar[x];
            }
          }
        }
      }
    }
  }
}

__attribute__((target("avx2"))) void update_avx2(int m, int n, int k, const double* a, int lda,
                                                 const double* b, int ldb, double* c, int ldc) {
  update_body(m, n, k, a, lda, b, ldb, c, ldc);
}

void update_base(int m, int n, int k, const double* a, int lda, const double* b, int ldb,
                 double* c, int ldc) {
  update_body(m, n, k, a, lda, b, ldb, c, ldc);
}

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

const double* reals(const std::complex<double>* z) { return reinterpret_cast<const double*>(z); }
double* reals(std::complex<double>* z) { return reinterpret_cast<double*>(z); }

}  // namespace

// C := C - A*B through the fastest path the processor offers, on as many
// threads as its size pays for.
void block_update(int m, int n, int k, const std::complex<double>* a, int lda,
                  const std::complex<double>* b, int ldb, std::complex<double>* c, int ldc) {
  if (m <= 0 || n <= 0 || k <= 0) return;
  auto path = has_avx2() ? update_avx2 : update_base;
  const int threads = threads_for(static_cast<long long>(m) * n * k, update_work_per_thread);
  if (threads == 1) {
    path(m, n, k, reals(a), lda, reals(b), ldb, reals(c), ldc);
    return;
  }
  // Slabs of whole tiles along the longer side of C, one per thread.
  const bool by_columns = n >= m;
  const int length = by_columns ? n : m;
  const int tile = by_columns ? tile_cols : tile_rows;
  const int tiles = (length + tile - 1) / tile;
  const int parts = std::min(threads, tiles);
  auto slab = [&](int part, int) {
    const int first = static_cast<int>(static_cast<long long>(tiles) * part / parts) * tile;
    const int last = std::min(
        length, static_cast<int>(static_cast<long long>(tiles) * (part + 1) / parts) * tile);
    if (by_columns)
      path(m, last - first, k, reals(a), lda, reals(b + first), ldb, reals(c + first), ldc);
    else
      path(last - first, n, k, reals(a + static_cast<long>(first) * lda), lda, reals(b), ldb,
           reals(c + static_cast<long>(first) * ldc), ldc);
  };
  run_parts(parts, threads, slab);
}

// C := C - A*B through the baseline path.
void block_update_portable(int m, int n, int k, const std::complex<double>* a, int lda,
                           const std::complex<double>* b, int ldb, std::complex<double>* c,
                           int ldc) {
  if (m <= 0 || n <= 0 || k <= 0) return;
  update_base(m, n, k, reals(a), lda, reals(b), ldb, reals(c), ldc);
}

// C := C - A*B through the 256-bit path, when the processor has it.
bool block_update_wide(int m, int n, int k, const std::complex<double>* a, int lda,
                       const std::complex<double>* b, int ldb, std::complex<double>* c, int ldc) {
  if (!has_avx2()) return false;
  if (m <= 0 || n <= 0 || k <= 0) return true;
  update_avx2(m, n, k, reals(a), lda, reals(b), ldb, reals(c), ldc);
  return true;
}
