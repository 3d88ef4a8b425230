/*
 * Lets a test bind numbered handlers into the event table and see afterwards which of them ran, in
 * what order and with what fields. bind() turns rows of small integers into set_event calls, and a
 * bound log_event appends a copy of the event's fields to the shared event_log. The vector is only
 * declared here, so one source file has to define it.
 */
#pragma once
// Handlers that write down what reached them.

#include <ostream>
#include <vector>

#include "engine/input/events.h"

struct logged_event
{
	int handler;
	int column;
	int key;
	int state;
	int button;
	int dx, dy;
	bool operator==(const logged_event &o) const
	{
		return handler == o.handler && column == o.column && key == o.key && state == o.state && button == o.button && dx == o.dx && dy == o.dy;
	}
};

inline std::ostream &operator<<(std::ostream &s, const logged_event &e)
{
	return s << "{handler " << e.handler << ", column " << e.column << ", key " << e.key << ", state " << e.state
		<< ", button " << e.button << ", dx " << e.dx << ", dy " << e.dy << "}";
}

extern std::vector<logged_event> event_log;

template <int ID>
void log_event(input_event *event)
{
	event_log.push_back({ID, event->modifier, event->key, event->state, event->button, event->dx, event->dy});
}

// A binding of a test table: handler 1..4 stands for log_event<1..4>.
struct test_binding
{
	int row;
	int column;
	int wanted;
	int handler;
};

inline event_handler get_log_handler(int id)
{
	switch (id)
	{
		case 1: return log_event<1>;
		case 2: return log_event<2>;
		case 3: return log_event<3>;
		case 4: return log_event<4>;
		// An id outside 1..4, such as 0, gives a null handler.
		default: return nullptr;
	}
}

inline void bind(const std::vector<test_binding> &bindings)
{
	for (const test_binding &b : bindings)
		set_event(b.row, b.column, b.wanted, get_log_handler(b.handler));
}
