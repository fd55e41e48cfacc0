// Run-time sized arrays with the index ranges the workbench uses (1-based
// probes and dimensions, 0-based steps). Bounds are checked in debug builds.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

template <class T>
struct Array1 {
  int lo = 1, hi = 0;
  std::vector<T> v;
  // Sizes the array lo..hi and fills it with T(); false if it cannot be held.
  bool Resize(int lo_, int hi_) {
    lo = lo_; hi = hi_;
    const int64_t n = hi_ >= lo_ ? int64_t(hi_) - lo_ + 1 : 0;
    try { v.assign(static_cast<size_t>(n), T()); } catch (const std::bad_alloc&) { v.clear(); v.shrink_to_fit(); hi = lo - 1; return false; }
    return true;
  }
  T& operator()(int i) { assert(i >= lo && i <= hi); return v[size_t(i - lo)]; }
  const T& operator()(int i) const { assert(i >= lo && i <= hi); return v[size_t(i - lo)]; }
};

template <class T>
struct Array2 {
  int lo1 = 1, hi1 = 0, lo2 = 0, hi2 = -1;
  int64_t n1 = 0;
  std::vector<T> v;
  // Sizes (lo1..hi1, lo2..hi2); the 64-bit size is checked before allocation.
  bool Resize(int l1, int h1, int l2, int h2) {
    lo1 = l1; hi1 = h1; lo2 = l2; hi2 = h2;
    n1 = h1 >= l1 ? int64_t(h1) - l1 + 1 : 0;
    const int64_t n2 = h2 >= l2 ? int64_t(h2) - l2 + 1 : 0;
    if (n2 != 0 && n1 > int64_t(v.max_size()) / n2) return Fail();
    try { v.assign(static_cast<size_t>(n1 * n2), T()); } catch (const std::bad_alloc&) { return Fail(); }
    return true;
  }
  // Leaves the array empty, with no index in range, after a failed sizing.
  bool Fail() {
    v.clear(); v.shrink_to_fit();
    hi1 = lo1 - 1; hi2 = lo2 - 1; n1 = 0;
    return false;
  }
  T& operator()(int i, int j) {
    assert(i >= lo1 && i <= hi1 && j >= lo2 && j <= hi2);
    return v[size_t((i - lo1) + n1 * (j - lo2))];
  }
  const T& operator()(int i, int j) const {
    assert(i >= lo1 && i <= hi1 && j >= lo2 && j <= hi2);
    return v[size_t((i - lo1) + n1 * (j - lo2))];
  }
};

template <class T>
struct Array3 {
  int lo1 = 1, hi1 = 0, lo2 = 1, hi2 = 0, lo3 = 0, hi3 = -1;
  int64_t n1 = 0, n2 = 0;
  std::vector<T> v;
  // Sizes (lo1..hi1, lo2..hi2, lo3..hi3); the 64-bit size is checked before allocation.
  bool Resize(int l1, int h1, int l2, int h2, int l3, int h3) {
    lo1 = l1; hi1 = h1; lo2 = l2; hi2 = h2; lo3 = l3; hi3 = h3;
    n1 = h1 >= l1 ? int64_t(h1) - l1 + 1 : 0;
    n2 = h2 >= l2 ? int64_t(h2) - l2 + 1 : 0;
    const int64_t n3 = h3 >= l3 ? int64_t(h3) - l3 + 1 : 0;
    const int64_t cap = int64_t(v.max_size());
    if (n2 != 0 && n1 > cap / n2) return Fail();
    if (n3 != 0 && n1 * n2 > cap / n3) return Fail();
    try { v.assign(static_cast<size_t>(n1 * n2 * n3), T()); } catch (const std::bad_alloc&) { return Fail(); }
    return true;
  }
  // Leaves the array empty, with no index in range, after a failed sizing.
  bool Fail() {
    v.clear(); v.shrink_to_fit();
    hi1 = lo1 - 1; hi2 = lo2 - 1; hi3 = lo3 - 1; n1 = 0; n2 = 0;
    return false;
  }
  T& operator()(int i, int j, int k) {
    assert(i >= lo1 && i <= hi1 && j >= lo2 && j <= hi2 && k >= lo3 && k <= hi3);
    return v[size_t((i - lo1) + n1 * ((j - lo2) + n2 * (k - lo3)))];
  }
  const T& operator()(int i, int j, int k) const {
    assert(i >= lo1 && i <= hi1 && j >= lo2 && j <= hi2 && k >= lo3 && k <= hi3);
    return v[size_t((i - lo1) + n1 * ((j - lo2) + n2 * (k - lo3)))];
  }
};
