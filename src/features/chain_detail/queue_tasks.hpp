#pragma once
// The Service Bus work of the Queues tab: the dead-letter peek, the maintenance runs and the test
// send, each a UI task that awaits blocking jobs and reports in the panel's signals and in the
// activity log. The connection string is a secret: it goes into the signal that caches it and to
// the Service Bus client, never into a status line, an error text or the activity log.

#include "features/chain_detail/queues_section.hpp"
#include "records/az_config.hpp"
#include "ui/task.hpp"

namespace zolm::features {

// Reads the message templates of the workspace into `templates`; none when the read fails.
ui::Task load_templates_task(std::string local_dir, ui::Signal<MessageTemplates> templates);

// Starts the job as a task of the running component.
void start_queue_job(const records::AzConfig& config, const QueuePanelSignals& panels,
                     QueueJob job);

}  // namespace zolm::features
