#pragma once
#include <mutex>

#include "platform/ui/WindowManager.h"

template <class Fn>
bool CWnd::Modify(Fn&& fn) {
  auto& wm = WindowManager::Instance();
  std::lock_guard lock(wm.Mutex());
  WindowObject* w = wm.Find(m_hWnd);
  if (!w) return false;
  fn(*w);
  wm.Changed(w);
  return true;
}

template <class Fn>
auto CWnd::Read(Fn&& fn) const -> decltype(fn(std::declval<const WindowObject&>())) {
  auto& wm = WindowManager::Instance();
  std::lock_guard lock(wm.Mutex());
  const WindowObject* w = wm.Find(m_hWnd);
  using R = decltype(fn(std::declval<const WindowObject&>()));
  if (!w) return R{};
  return fn(*w);
}
