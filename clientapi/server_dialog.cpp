// The host runtime's dialog base.
#include "clientapi/server_dialog.h"

#include "clientapi/client.h"
#include "platform/presenter.h"

int TServerDialog::ShowModal() {
  // The owner is stored before the presenter runs, because the presenter is handed only the form.
  tarsel::IClient* client = Client();
  OwnerWindow = client ? client->GetParentWindowHandle() : nullptr;
  return platform::CurrentPresenter().ShowModal(*this);
}
