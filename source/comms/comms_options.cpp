// The comms settings from their command-line options: apart from the packet code, so that
// what reads packets alone (the fuzz target) needs no options.

#include "source/comms/comms.h"

#include "source/options.h"

void apply_comms_options(void)
{
	comms_packet_timer = command_line.command_line_comms_packet_timer;
	comms_resend_timeout = command_line.command_line_comms_resend_timeout;
	comms_resend_list_size = command_line.command_line_comms_resend_list_size;
	comms_rerequest_limit = command_line.command_line_comms_rerequest_limit;
	comms_timeout = command_line.command_line_comms_timeout;
	comms_connection_receive_size = command_line.command_line_comms_connection_receive_size;
	set_comms_packet_data_size(command_line.command_line_comms_packet_data_size);
}
