#pragma once

// The view layer in one include.
//
// A view of the program is a value with a body:
//
//   struct RoundMarkers {
//       int rounds;
//       int done;
//       View body() const {
//           std::vector<View> marks;
//           for (int i = 1; i <= std::max(1, rounds); ++i)
//               marks.push_back(Capsule().fill(i <= done ? fixedMoss : fixedCream.opacity(0.2)).frame(34, 6));
//           return HStack(8, ViewList(marks)).accessibilityElement().accessibilityLabel("Round 2 of 4");
//       }
//   };
//
// Bodies that keep state or watch objects take a Context:
//
//   View body(Context& context) const {
//       auto confirming = context.state<bool>(false);   // kept while the view keeps its identity
//       context.observe(controller.sessionChanged);       // a change rebuilds the tree
//       …
//   }
//
// A ViewGraph (a window host, or ViewDriver in tests) builds the tree from the root view, keeps
// state by identity (position in the tree, explicit `.id(…)`s and ForEach ids, and the view
// type), lays it out with the proposal protocol and draws it with Cairo.
//
// Interaction: controls write through bindings and the graph rebuilds; the window's input reaches
// them through the graph (pointer, wheel, keys: monitors, then open presentations, then keyboard
// shortcuts, then the focused control and the handlers above it, then Tab):
//
//   auto open = context.state<bool>(false);
//   return VStack({
//       TextField("Intention", intention.binding()).onSubmit(start).focused(focus.binding(), Field::intention),
//       Toggle("Reduce motion", reduce.binding()).toggleStyle(ToggleStyle::switchStyle),
//       Button("Start", start).buttonStyle(ButtonStyle::borderedProminent()).keyboardShortcut(KeyEquivalent::returnKey(), command),
//       Button("End session…", [open] { open.set(true); }),
//   }).confirmationDialog("End this timer preset?", open.binding(), {AlertButton::destructive("End Preset", end)});
//
// Changes made inside `withAnimation(…)`, or below `.animation(a, value)` when `value` changed,
// move on the environment's clock (frames come from its run loop) unless reduce motion is on.

#include "platform/ui/Animation.h"
#include "platform/ui/ApplicationAppearance.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Color.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Context.h"
#include "platform/ui/CursorStack.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DisclosureGroup.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Font.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Link.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Paint.h"
#include "platform/ui/Picker.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TimelineView.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewGraph.h"
