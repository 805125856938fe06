#pragma once
// Message maps: each class that handles messages lists them in a static table, searched from the most
// derived class to its bases. Entries hold small functions that cast the target back to the class that
// declared the entry, so handlers are ordinary (possibly protected or virtual) member functions.
#include "platform/ui/WinTypes.h"

class CCmdTarget;

struct AFX_MSGMAP_ENTRY {
  UINT message;  // WM_COMMAND for command entries
  UINT code;     // notification code of a command entry (BN_CLICKED)
  int id;        // control or command id of a command entry
  LRESULT (*handler)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;  // ends with an entry whose handler is null
};

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;

  // Finds the handler for a message in this object's map chain; true when one ran.
  bool DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
};

#define DECLARE_MESSAGE_MAP()                        \
 protected:                                          \
  static const AFX_MSGMAP* GetThisMessageMap();      \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                              \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                         \
    using ThisClass = theClass;                                             \
    using TheBaseClass = baseClass;                                         \
    static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                   \
      {0, 0, 0, nullptr}};                                                  \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, &entries[0]}; \
    return &map;                                                            \
  }

#define ON_COMMAND(id, memberFxn)                                           \
  {WM_COMMAND, BN_CLICKED, (id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { \
     (static_cast<ThisClass*>(t)->*(memberFxn))();                          \
     return 0;                                                              \
   }},

#define ON_BN_CLICKED(id, memberFxn) ON_COMMAND(id, memberFxn)

// Handlers of user messages take (WPARAM, LPARAM) and return LRESULT.
#define ON_MESSAGE(message, memberFxn)                                      \
  {(message), 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {     \
     return (static_cast<ThisClass*>(t)->*(memberFxn))(w, l);               \
   }},

#define ON_WM_PAINT()                                                       \
  {WM_PAINT, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {           \
     static_cast<ThisClass*>(t)->OnPaint();                                 \
     return 0;                                                              \
   }},

#define ON_WM_QUERYDRAGICON()                                               \
  {WM_QUERYDRAGICON, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {   \
     return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(t)->OnQueryDragIcon()); \
   }},
